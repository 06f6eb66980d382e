// The real boxes as a window manager frames them: a message box is wide
// enough for its whole title beside the title bar's icon and buttons, and
// an input box (New Maker, New Model) is of a fixed size, since a window
// manager draws a grip strip along the bottom of a window that may be
// resized.
#include "platform/QtDialogs.h"

#include "support/EventWait.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The room a title bar's icon and its buttons take at least.
constexpr int TitleBarRoom = 100;

} // namespace

TEST(QtDialogs, AMessageBoxIsWideEnoughForItsWholeTitle)
{
    EnsureApp();
    QtDialogs dialogs;
    const struct {
        const char* title;
        const char* text;
    } cases[] = {
        {"Instrument communication error", "The file cannot be found or read."},
        {"ComCheckRead", "ERROR No:53 File not found"},
        {"機器との通信エラー", "ファイルがありません。"},
    };
    QFont bold = QApplication::font();
    bold.setBold(true);
    for (const auto& c : cases) {
        const QString title = QString::fromUtf8(c.title);
        SCOPED_TRACE(c.title);
        QTimer poll;
        int width = 0;
        WhenModalShown(poll, [&](QWidget* w) {
            width = w->width();
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(box);
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(dialogs.message({QString::fromUtf8(c.text), title, vbOKOnly, vbCritical, 0, nullptr}), vbOK);
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + TitleBarRoom) << width;
    }
}

TEST(QtDialogs, AnInputBoxIsOfAFixedSizeAndGivesWhatWasTyped)
{
    EnsureApp();
    QtDialogs dialogs;
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        QTimer poll;
        QSize least;
        QSize most;
        QSize size;
        QString shownText;
        WhenModalShown(poll, [&](QWidget* w) {
            least = w->minimumSize();
            most = w->maximumSize();
            size = w->size();
            auto* box = qobject_cast<QInputDialog*>(w);
            ASSERT_TRUE(box);
            shownText = box->textValue();
            box->setTextValue(QStringLiteral("Bravo"));
            ok ? box->accept() : box->reject();
        });
        const std::optional<QString> typed = dialogs.input(QStringLiteral("Maker name"), QStringLiteral("New Maker"),
                                                           QStringLiteral("Alpha"));
        EXPECT_EQ(typed, ok ? std::optional<QString>(QStringLiteral("Bravo")) : std::nullopt);
        EXPECT_EQ(shownText, QStringLiteral("Alpha"));
        EXPECT_EQ(least, most);
        EXPECT_EQ(size, least);
    }
}
