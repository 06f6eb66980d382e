#include "platform/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// Room a window manager's title bar takes beside the title: the window's
// icon, its buttons and the margins.
constexpr int TitleBarExtra = 160;

// A short text makes a narrow box, whose title the window manager then
// cuts ("Instrument …cation error"): the box is made wide enough for its
// whole title, in the bold face title bars use.
void WidenForTitle(QMessageBox& box)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const int wanted = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + TitleBarExtra;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

struct ButtonDef {
    QMessageBox::StandardButton button;
    int answer;
};

QList<ButtonDef> buttonsFor(int style)
{
    switch (style) {
    case vbOKCancel: return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
        return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel: return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default: return {{QMessageBox::Ok, vbOK}};
    }
}

} // namespace

int QtDialogs::message(const MessageRequest& r)
{
    QMessageBox box(r.owner);
    box.setWindowTitle(r.title);
    box.setText(r.text);
    switch (r.icon) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    const QList<ButtonDef> defs = buttonsFor(r.buttons);
    for (const ButtonDef& d : defs)
        box.addButton(d.button);
    int def = qBound(0, r.defaultButton, int(defs.size()) - 1);
    box.setDefaultButton(defs[def].button);
    int escape = defs.size() == 1 ? 0 : -1;
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].answer == vbCancel || defs[i].answer == vbNo)
            escape = i;
    if (escape >= 0)
        box.setEscapeButton(defs[escape].button);
    WidenForTitle(box);
    box.exec();
    auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonDef& d : defs)
        if (d.button == clicked)
            return d.answer;
    return escape >= 0 ? defs[escape].answer : defs[def].answer;
}

std::optional<QString> QtDialogs::input(const QString& prompt, const QString& title,
                                        const QString& defaultText)
{
    QInputDialog box;
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    // Of a fixed size, as every box of the program: a window manager gives a
    // window that may be resized a grip strip along its bottom.
    (void)box.sizeHint(); // makes its layout
    if (box.layout())
        box.layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

QString QtDialogs::openFile(const FileRequest& r)
{
    return QFileDialog::getOpenFileName(nullptr, r.title, r.startDir, QtFileFilter(r.filter));
}

std::optional<quint32> QtDialogs::chooseColor(quint32 initial)
{
    QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
    QColor c = QColorDialog::getColor(start);
    if (!c.isValid())
        return std::nullopt;
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& startDir)
{
    return QFileDialog::getExistingDirectory(nullptr, title, startDir);
}
