/*
 * Builds the firmware update wizard's windows and moves the user through them. Each window is made
 * on the heap, shown centred at a fixed size, and on a button press shows the next window before
 * unloading itself. Start-up calls ShowFirmwareWizard, then WaitForFirmwareWizard, which runs a
 * nested event loop until Global::FirmwareWizardActive is cleared; EndFirmwareWizard clears the
 * flag and quits that loop. WMenu3 starts the transfer from its timer, moves its bar through the
 * transfer hooks and picks the next step from the TransferResult. A close by the user, unlike the
 * wizard's own unload, ends the wizard and closes the link.
 */
#include "instrument/FirmwareWizard.h"

#include "common/AppGlobals.h"
#include "common/FrmMessWindow.h"
#include "common/Version.h"
#include "instrument/FirmwareTransfer.h"
#include "instrument/InstrumentGlobals.h"
#include "instrument/UsbProtocol.h"
#include "platform/EndProgram.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Firmware update");
// Width of the windows' text boxes, in pixels.
constexpr int kTextWidth = 500;

// Text n of the wizard for the current family, through FirmwareTextKey: text(0) with
// InstrumentFamily 1 reads UiText key 750.
QString text(int n)
{
    return Global::UiText.value(FirmwareTextKey(n));
}

// The picture of the first window: a chip receiving new firmware.
QPixmap chipPicture()
{
    // A 72 by 72 transparent picture: four pins on each side at y 22, 32, 42 and 52, the dark body
    // over them, then a yellow arrow pointing down into the body.
    QPixmap pm(72, 72);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    for (int i = 0; i < 4; ++i) {
        int y = 22 + i * 10;
        p.drawLine(8, y, 18, y);
        p.drawLine(54, y, 64, y);
    }
    p.setBrush(QColor(40, 40, 48));
    p.drawRoundedRect(18, 16, 36, 44, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 190, 0));
    QPolygon arrow;
    arrow << QPoint(30, 24) << QPoint(42, 24) << QPoint(42, 36) << QPoint(48, 36) << QPoint(36, 50)
          << QPoint(24, 36) << QPoint(30, 36);
    p.drawPolygon(arrow);
    return pm;
}

// Every window of the wizard opens centred on the screen, so that one
// follows the other at the same place, at its own fixed size (a window
// manager gives a window that may be resized a grip strip along its
// bottom).
void showCentred(QWidget* w)
{
    // The fixed size constraint pins the layout to its size hint, and setFixedSize after
    // adjustSize keeps the window from being resized.
    if (w->layout())
        w->layout()->setSizeConstraint(QLayout::SetFixedSize);
    w->adjustSize();
    w->setFixedSize(w->size());
    // Without a primary screen the window is shown where it was placed; otherwise its centre goes
    // to the centre of the screen's available area.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
    w->show();
}

void layoutButtons(QVBoxLayout* outer, std::initializer_list<QPushButton*> buttons)
{
    // The outer stretch pushes the button row to the bottom, and the row's stretch pushes the
    // buttons to the right.
    outer->addStretch(1);
    outer->addSpacing(6);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    outer->addLayout(row);
}

} // namespace

int FirmwareTextKey(int n)
{
    // Family 1 adds 750, any other family 650: text 3 is key 753 or 653.
    return (Global::InstrumentFamily == 1 ? 750 : 650) + n;
}

void EndFirmwareWizard()
{
    // The flag is cleared before the loop is quit, so the wait's while test sees false and returns
    // instead of running the loop again.
    Global::FirmwareWizardActive = false;
    if (Global::FirmwareWizardWaitLoop)
        Global::FirmwareWizardWaitLoop->quit();
}

void ShowFirmwareWizard()
{
    showCentred(new WMenuS);
}

void WaitForFirmwareWizard()
{
    QEventLoop loop;
    // The enclosing wait's loop, if any, is saved and restored at the end, so EndFirmwareWizard
    // always quits the innermost wait.
    QEventLoop* outer = Global::FirmwareWizardWaitLoop;
    Global::FirmwareWizardWaitLoop = &loop;
    // Also notices a flag cleared without EndFirmwareWizard.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&loop] {
        if (!Global::FirmwareWizardActive)
            loop.quit();
    });
    check.start(100);
    // A flag already cleared skips the loop; a loop quit while the flag is still set runs again.
    while (Global::FirmwareWizardActive)
        loop.exec();
    Global::FirmwareWizardWaitLoop = outer;
}

// ---------------------------------------------------------------------------

FirmwareWizardWindow::FirmwareWizardWindow(const QString& name) : QWidget(nullptr, Qt::Window)
{
    setObjectName(name);
    // Closing deletes the window, so no code may touch it after unload or a user's close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // The session ending (log-off, shutdown) ends the program at once.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [] { EndProgramNow(); });
}

void FirmwareWizardWindow::unload()
{
    // Set before close so that closeEvent skips the user-close path; the step that unloads has
    // ended the wizard or shown the next window itself.
    unloading = true;
    close();
}

void FirmwareWizardWindow::closeEvent(QCloseEvent* event)
{
    if (!unloading) {
        if (!userMayClose()) {
            event->ignore();
            return;
        }
        // The wizard ends before the link closes, as in the wizard's own cancel paths.
        EndFirmwareWizard();
        IV_TRACER_DEVICE_CLOSE();
    }
    // Runs on both paths, so WMenu3's timer is stopped however its window closes.
    aboutToUnload();
    event->accept();
}

QPlainTextEdit* FirmwareWizardWindow::messageBox(const QString& name, int key, int boxWidth)
{
    auto* t = new QPlainTextEdit(this);
    t->setObjectName(name);
    t->setReadOnly(true);
    t->setPlainText(Global::UiText.value(key));
    t->setFrameShape(QFrame::NoFrame);
    t->setFocusPolicy(Qt::NoFocus);
    t->viewport()->setAutoFillBackground(false);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Polished first so the style's font and frame are in place before the height is measured.
    t->ensurePolished();
    // The box takes the window's width and the height its whole text needs
    // at that width, measured by the box's own text layout (the fonts
    // really used, Japanese lines included), so nothing is left to scroll.
    const int width = boxWidth > 0 ? boxWidth : kTextWidth;
    t->setFixedSize(width, WholeTextHeight(t, width));
    return t;
}

int WholeTextHeight(QPlainTextEdit* box, int width)
{
    // Lays the text out as the box does (each paragraph in lines of the
    // width inside the margins, leading included) with the box's font, so
    // the fonts Qt falls back to for Japanese count as they are drawn.
    const QTextDocument* doc = box->document();
    const int frame = 2 * box->frameWidth();
    const qreal margin = doc->documentMargin();
    // The width inside the frame and both margins, at least 1 so a very narrow box still lays out
    // its lines.
    const qreal lineWidth = std::max<qreal>(1, width - frame - 2 * margin);
    qreal height = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), doc->defaultFont(), box);
        layout.setTextOption(doc->defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            height += line.height();
            // A negative leading shrinks the line by that amount, rounded toward zero by ceil.
            if (line.leading() < 0)
                height += std::ceil(line.leading());
        }
        layout.endLayout();
    }
    // A text of one line still gets a box of two; the box keeps a pixel
    // below its bottom margin.
    height = std::max<qreal>(height, 2 * box->fontMetrics().lineSpacing());
    // Example: lines totalling 30.4 pixels, margin 4, no frame: 0 + ceil(38.4) + 2 = 41 pixels.
    return frame + int(std::ceil(height + 2 * margin)) + 2;
}

QPushButton* FirmwareWizardWindow::button(const QString& name, int key)
{
    auto* b = new QPushButton(Global::UiText.value(key), this);
    b->setObjectName(name);
    // At least 110 pixels wide, so short captions still give buttons of one size.
    b->setMinimumWidth(110);
    return b;
}

// ---------------------------------------------------------------------------

WMenuS::WMenuS() : FirmwareWizardWindow(QStringLiteral("WMenuS"))
{
    // The first window's title carries the program's version, as "Firmware update 【Ver1.2.3】" for
    // version 1.2.3.
    setWindowTitle(
        kTitle +
        QStringLiteral(" 【Ver%1.%2.%3】").arg(AppVersionMajor).arg(AppVersionMinor).arg(AppVersionRevision));

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(chipPicture());
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(picture);

    TxtTitle = new QLineEdit(this);
    TxtTitle->setObjectName(QStringLiteral("TxtTitle"));
    TxtTitle->setReadOnly(true);
    TxtTitle->setFrame(false);
    TxtTitle->setFocusPolicy(Qt::NoFocus);
    TxtTitle->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    TxtTitle->setText(text(0));
    QFont bold = TxtTitle->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    TxtTitle->setFont(bold);
    TxtMess = messageBox(QStringLiteral("TxtMess"), FirmwareTextKey(1), kTextWidth - 110);
    CmdBtn = button(QStringLiteral("CmdBtn"), FirmwareTextKey(2));

    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(frame, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(TxtTitle);
    texts->addWidget(TxtMess, 1);
    top->addLayout(texts, 1);
    outer->addLayout(top, 1);
    layoutButtons(outer, {CmdBtn});

    connect(CmdBtn, &QPushButton::clicked, this, &WMenuS::CmdBtn_Click);
}

void WMenuS::CmdBtn_Click()
{
    // The next window is shown before this one unloads, so one of the wizard's windows is on
    // screen throughout.
    showCentred(new WMenu1);
    unload();
}

WMenu1::WMenu1() : FirmwareWizardWindow(QStringLiteral("WMenu1"))
{
    TxtMess = messageBox(QStringLiteral("TxtMess"), FirmwareTextKey(3));
    for (int i = 0; i < 2; ++i) {
        OptSel[i] = new QRadioButton(this);
        OptSel[i]->setObjectName(QStringLiteral("OptSel_%1").arg(i));
    }
    OptSel[0]->setChecked(true);
    OptSel[0]->setText(text(4));
    OptSel[1]->setText(text(5));
    Command1 = button(QStringLiteral("Command1"), FirmwareTextKey(6));
    Command2 = button(QStringLiteral("Command2"), FirmwareTextKey(7));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(TxtMess, 1);
    outer->addWidget(OptSel[0]);
    outer->addWidget(OptSel[1]);
    layoutButtons(outer, {Command1, Command2});

    connect(Command1, &QPushButton::clicked, this, &WMenu1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &WMenu1::Command2_Click);
}

void WMenu1::Command1_Click()
{
    // The first option, checked at start, goes on to the confirmation; the second ends the wizard
    // like Command2, link closed first.
    if (OptSel[0]->isChecked()) {
        showCentred(new WMenu2);
    } else {
        IV_TRACER_DEVICE_CLOSE();
        EndFirmwareWizard();
    }
    unload();
}

void WMenu1::Command2_Click()
{
    IV_TRACER_DEVICE_CLOSE();
    EndFirmwareWizard();
    unload();
}

WMenu2::WMenu2() : FirmwareWizardWindow(QStringLiteral("WMenu2"))
{
    for (int i = 0; i < 2; ++i)
        TxtMess[i] = messageBox(QStringLiteral("TxtMess_%1").arg(i), FirmwareTextKey(8 + i));
    Command1 = button(QStringLiteral("Command1"), FirmwareTextKey(10));
    Command2 = button(QStringLiteral("Command2"), FirmwareTextKey(11));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(TxtMess[0], 1);
    outer->addWidget(TxtMess[1], 1);
    layoutButtons(outer, {Command1, Command2});

    connect(Command1, &QPushButton::clicked, this, &WMenu2::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &WMenu2::Command2_Click);
}

void WMenu2::Command1_Click()
{
    // The transfer begins as soon as WMenu3 is made: its timer starts in its constructor.
    showCentred(new WMenu3);
    unload();
}

void WMenu2::Command2_Click()
{
    IV_TRACER_DEVICE_CLOSE();
    EndFirmwareWizard();
    unload();
}

WMenu3::WMenu3() : FirmwareWizardWindow(QStringLiteral("WMenu3"))
{
    for (int i = 0; i < 2; ++i)
        TxtMess[i] = messageBox(QStringLiteral("TxtMess_%1").arg(i), FirmwareTextKey(12 + i));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(TxtMess[0], 1);
    outer->addWidget(TxtMess[1], 1);
    outer->addWidget(ProgressBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The first timeout comes after showCentred has shown the window, at least
    // FirmwareTransferDelayMs later.
    Timer1->setInterval(Global::FirmwareTransferDelayMs);
    connect(Timer1, &QTimer::timeout, this, &WMenu3::Timer1_Timer);
    Timer1->start();
}

void WMenu3::aboutToUnload()
{
    Timer1->stop();
}

void WMenu3::Timer1_Timer()
{
    // Stopped first so the transfer runs once; running turns away a call that comes while the
    // transfer pumps events.
    Timer1->stop();
    if (running)
        return;
    // Long work: the windows take no input, and the bar repaints while the
    // transfer waits on the instrument.
    TransferResult result = TransferResult::FileRejected;
    {
        // LongWork lives only in this block, so it has ended before the next window is shown
        // below.
        const LongWork work(this);
        TransferHooks hooks;
        hooks.progress = [this](int v) {
            ProgressBar1->setValue(v);
            LongWork::Pump();
        };
        hooks.processEvents = [] { LongWork::Pump(); };
        running = true;
        try {
            result = WriteFirmware(Global::FirmwareFilePath, hooks);
        } catch (...) {
            running = false;
            throw;
        }
        running = false;
    }
    switch (result) {
    case TransferResult::Written:
        // Only a completed transfer goes on to WMenu4; the link is closed here, after the next
        // window is up.
        showCentred(new WMenu4);
        IV_TRACER_DEVICE_CLOSE();
        break;
    case TransferResult::FileRejected:
        // Refused before the instrument was touched: the wizard ends as a
        // cancel does.
        IV_TRACER_DEVICE_CLOSE();
        EndFirmwareWizard();
        break;
    case TransferResult::NotAccepted:
        // The instrument would not take the firmware; its box told the user
        // to run the update again. The wizard ends as a cancel does and the
        // program goes on.
        CloseLinkAfterFailure();
        EndFirmwareWizard();
        break;
    }
    // Every result unloads this window; the wizard has either moved to WMenu4 or ended.
    unload();
}

WMenu4::WMenu4() : FirmwareWizardWindow(QStringLiteral("WMenu4"))
{
    for (int i = 0; i < 2; ++i)
        TxtMess[i] = messageBox(QStringLiteral("TxtMess_%1").arg(i), FirmwareTextKey(14 + i));
    Command1 = button(QStringLiteral("Command1"), FirmwareTextKey(16));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(TxtMess[0], 1);
    outer->addWidget(TxtMess[1], 1);
    layoutButtons(outer, {Command1});

    connect(Command1, &QPushButton::clicked, this, &WMenu4::Command1_Click);
}

void WMenu4::Command1_Click()
{
    showCentred(new WMenu5);
    unload();
}

WMenu5::WMenu5() : FirmwareWizardWindow(QStringLiteral("WMenu5"))
{
    TxtMess = messageBox(QStringLiteral("TxtMess"), FirmwareTextKey(17));
    Command1 = button(QStringLiteral("Command1"), FirmwareTextKey(18));

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(TxtMess, 1);
    layoutButtons(outer, {Command1});

    connect(Command1, &QPushButton::clicked, this, &WMenu5::Command1_Click);
}

void WMenu5::Command1_Click()
{
    // WMenu5 is reached only after a completed transfer, whose step closed the link, so only the
    // flag is cleared here.
    EndFirmwareWizard();
    unload();
}
