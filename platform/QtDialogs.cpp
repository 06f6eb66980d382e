#include "platform/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStyle>

#include <algorithm>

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

// Room a window manager's frame takes around a box, which is not there yet
// when the box is sized: a title bar above, a border on the other sides.
constexpr int FrameTop = 40;
constexpr int FrameSide = 8;

// A message box that never reaches past the screen: a text that would make
// it taller or wider than the screen's free area (the desktop's panels
// left out) is shown in an area that scrolls, so that the whole box, its
// buttons with it, is on the screen and can be answered.
class ScreenBoundBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* e) override
    {
        QMessageBox::showEvent(e); // sizes and places itself for its text
        if (!e->spontaneous())
            fitOnScreen();
    }

  private:
    void fitOnScreen()
    {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect free = screen->availableGeometry();
        const QSize most(free.width() - 2 * FrameSide, free.height() - FrameTop - FrameSide);
        if (!scroller && width() <= most.width() && height() <= most.height())
            return;
        if (!scroller)
            scrollText(most);
        // Placed anew for the size it has now, all of it on the screen.
        const QRect within = free.adjusted(FrameSide, FrameTop, -FrameSide, -FrameSide);
        QPoint at = pos();
        at.setX(std::clamp(at.x(), within.left(), std::max(within.left(), within.right() + 1 - width())));
        at.setY(std::clamp(at.y(), within.top(), std::max(within.top(), within.bottom() + 1 - height())));
        move(at);
    }

    // The box's text moves into an area no larger than the screen leaves
    // beside the rest of the box; the box's own label stays, hidden, and
    // holds the text as before.
    void scrollText(const QSize& most)
    {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!grid || !label)
            return;
        grid->activate();
        const QSize text = label->size();
        const QSize rest = size() - text;
        const int index = grid->indexOf(label);
        int row = 0, column = 0, rows = 1, columns = 1;
        if (index < 0)
            return;
        grid->getItemPosition(index, &row, &column, &rows, &columns);

        auto* shown = new QLabel(label->text());
        shown->setTextFormat(label->textFormat());
        shown->setTextInteractionFlags(label->textInteractionFlags());
        shown->setWordWrap(true);
        shown->setAlignment(label->alignment());
        scroller = new QScrollArea(this);
        scroller->setObjectName(QStringLiteral("ScrolledText"));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setWidget(shown);
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        scroller->setFixedSize(std::max(1, std::min(text.width() + bar, most.width() - rest.width())),
                               std::max(1, std::min(text.height(), most.height() - rest.height())));
        label->hide();
        grid->addWidget(scroller, row, column, rows, columns);
        // Sized again for the area in the text's place.
        QEvent request(QEvent::LayoutRequest);
        QMessageBox::event(&request);
        setFixedSize(std::min(width(), most.width()), std::min(height(), most.height()));
    }

    QScrollArea* scroller = nullptr;
};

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
    ScreenBoundBox box(r.owner);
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
