#include "InfoBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// Room a window manager's title bar takes beside the title: the window's
// icon, its buttons and the margins.
constexpr int TitleBarExtra = 160;

// A short text makes a narrow box, whose title the window manager then
// cuts ("Pel… tml"): the box is made wide enough for its whole title, in
// the bold face title bars use.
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

} // namespace

void InfoBox::Information(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok);
    // A file name is shown as typed, never read as markup.
    box.setTextFormat(Qt::PlainText);
    WidenForTitle(box);
    box.exec();
}
