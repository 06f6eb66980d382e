// Pelmora's information box as a window manager frames it: wide enough for
// its whole title (the document as typed) beside the title bar's icon and
// buttons, also when its text is short.
#include "InfoBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

TEST(InfoBox, IsWideEnoughForItsWholeTitle)
{
    int argc = 1;
    char name[] = "launcher_InfoBox_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The room a title bar's icon and its buttons take at least.
    constexpr int TitleBarRoom = 100;
    for (const char* caption : {"Pelmora.html", "docs/installation-guide.html"}) {
        SCOPED_TRACE(caption);
        QTimer poll;
        int width = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll.stop();
            QCoreApplication::processEvents();
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(20);
        InfoBox().Information(QString::fromLatin1(caption), QStringLiteral("Not a directory"));
        EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(QString::fromLatin1(caption)) + TitleBarRoom) << width;
    }
}
