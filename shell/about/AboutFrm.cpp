#include "shell/about/AboutFrm.h"

#include "core/util/OrvidFileUtils.h"
#include "platform/settings/Config.h"
#include "shell/about/AboutLinkLabel.h"
#include "shell/about/AboutSysInfo.h"
#include "shell/about/EasterEggsFrm.h"
#include "shell/about/LicenseFrm.h"
#include "shell/about/WaterEffect.h"
#include "shell/controls/LumoMessageIds.h"
#include "shell/controls/LumoPrompt.h"
#include "shell/frames/LumoConnect.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

#ifndef LUMO_BUILD_TIME
#define LUMO_BUILD_TIME ""
#endif

namespace {

// Configuration key of the address that the support action opens; with a blank value OpenWebPage
// does nothing.
constexpr const char* kSupportPageKey = "SupportPageUrl";

// The hidden splash: the picture alone, closed by any key or a click.
class TSplashForm : public QDialog {
public:
    explicit TSplashForm(const QPixmap& APicture) : QDialog(nullptr, Qt::FramelessWindowHint) {
        auto* image = new QLabel(this);
        image->setPixmap(APicture);
        image->setToolTip(QStringLiteral("按任意键或点击鼠标退出窗体"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(image);
        setFixedSize(APicture.size());
        // The label fills the dialog, so clicks land on it first; the filter catches their release
        // there.
        image->installEventFilter(this);
    }

protected:
    void keyPressEvent(QKeyEvent*) override { reject(); }
    void mouseReleaseEvent(QMouseEvent*) override { reject(); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease)
            reject();
        return false;
    }
};

// Plain text format keeps a title or version that contains markup characters from being drawn as
// rich text.
QLabel* PlainLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Creates the panels, then the actions, then the connections, and fills in the texts once their
// labels exist. Installing the event filter comes last, since findChildren sees only widgets that
// already exist.
TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("关于"));

    auto* pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    FProduct = PlainLabel(QString(), "lblProduct", pnlTop);
    QFont titleFont = FProduct->font();
    // Scales from the label's own font, so a 10 point default gives 16 points.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    FProduct->setFont(titleFont);
    FVersion = PlainLabel(QString(), "lblVersion", pnlTop);
    FCopyRight = PlainLabel(QStringLiteral("Copyright © 2026 Orvidex. All rights reserved."), "lblCopyRight", pnlTop);
    auto* top = new QVBoxLayout(pnlTop);
    top->addWidget(FProduct);
    top->addWidget(FVersion);
    top->addWidget(FCopyRight);

    auto* pnlLeft = new QWidget(this);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    FLogo = new QLabel(pnlLeft);
    FLogo->setObjectName(QStringLiteral("imgLogo"));
    FLogo->setFixedSize(160, 200);
    FLogo->setToolTip(QStringLiteral("双击试试"));
    FDraw = new QLabel(pnlLeft);
    FDraw->setObjectName(QStringLiteral("imgDraw"));
    FDraw->setFixedSize(FLogo->size());
    FDraw->hide();
    auto* left = new QGridLayout(pnlLeft);
    left->addWidget(FLogo, 0, 0, Qt::AlignTop);
    // Shares the logo's grid cell and size, so RunFade can swap the two labels without moving the
    // layout.
    left->addWidget(FDraw, 0, 0, Qt::AlignTop);

    auto* pnlMiddle = new QWidget(this);
    pnlMiddle->setObjectName(QStringLiteral("pnlMiddle"));
    auto* maker = PlainLabel(QStringLiteral("Orvidex 锁授权服务部"), "lblOrvidex", pnlMiddle);
    auto* tel = PlainLabel(QStringLiteral("电话：400-000-0000"), "lblOrvidexTel", pnlMiddle);
    FUrl = new TAboutLinkLabel(QStringLiteral("support.example.com"), pnlMiddle);
    FUrl->setObjectName(QStringLiteral("lblOrvidexUrl"));
    FLicense = new TAboutLinkLabel(QStringLiteral("最终用户许可协议"), pnlMiddle);
    FLicense->setObjectName(QStringLiteral("lblLicense"));
    FOtherLicense = new TAboutLinkLabel(QStringLiteral("其他版本和版权信息"), pnlMiddle);
    FOtherLicense->setObjectName(QStringLiteral("lblOtherLicense"));
    FInfo = new QTextEdit(pnlMiddle);
    FInfo->setObjectName(QStringLiteral("memInfo"));
    FInfo->setReadOnly(true);
    auto* middle = new QVBoxLayout(pnlMiddle);
    middle->addWidget(maker);
    middle->addWidget(tel);
    middle->addWidget(FUrl);
    auto* links = new QHBoxLayout;
    links->addWidget(FLicense);
    links->addWidget(FOtherLicense);
    links->addStretch(1);
    middle->addLayout(links);
    middle->addWidget(FInfo, 1);

    auto* pnlClient = new QWidget(this);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto* client = new QHBoxLayout(pnlClient);
    client->addWidget(pnlLeft);
    client->addWidget(pnlMiddle, 1);

    FAcSysInfo = new QAction(QStringLiteral("系统信息"), this);
    FAcSysInfo->setObjectName(QStringLiteral("acSysInfo"));
    FAcSupport = new QAction(QStringLiteral("技术支持"), this);
    FAcSupport->setObjectName(QStringLiteral("acSupport"));
    FAcClose = new QAction(QStringLiteral("确定"), this);
    FAcClose->setObjectName(QStringLiteral("acClose"));
    auto* pnlDialogButton = new QWidget(this);
    pnlDialogButton->setObjectName(QStringLiteral("pnlDialogButton"));
    auto* bevel = new QFrame(pnlDialogButton);
    bevel->setObjectName(QStringLiteral("bvlDialogButton"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    FSysInfoButton = new QPushButton(FAcSysInfo->text(), pnlDialogButton);
    FSysInfoButton->setObjectName(QStringLiteral("btnSysInfo"));
    FSupportButton = new QPushButton(FAcSupport->text(), pnlDialogButton);
    FSupportButton->setObjectName(QStringLiteral("btnSupport"));
    FCancelButton = new QPushButton(FAcClose->text(), pnlDialogButton);
    FCancelButton->setObjectName(QStringLiteral("btnCancel"));
    // Makes a plain Enter press this button, which ends the box through acClose.
    FCancelButton->setDefault(true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(FSysInfoButton);
    buttonRow->addWidget(FSupportButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(FCancelButton);
    auto* buttons = new QVBoxLayout(pnlDialogButton);
    buttons->addWidget(bevel);
    buttons->addLayout(buttonRow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlTop);
    layout->addWidget(pnlClient, 1);
    layout->addWidget(pnlDialogButton);
    resize(560, 400);

    LumoConnect(FSysInfoButton, &QPushButton::clicked, FAcSysInfo, &QAction::trigger);
    LumoConnect(FSupportButton, &QPushButton::clicked, FAcSupport, &QAction::trigger);
    LumoConnect(FCancelButton, &QPushButton::clicked, FAcClose, &QAction::trigger);
    LumoConnect(FAcSysInfo, &QAction::triggered, this, &TAboutForm::ShowSysInfo);
    LumoConnect(FAcSupport, &QAction::triggered, this,
                [] { OpenWebPage(platform::config::Value(QString::fromLatin1(kSupportPageKey))); });
    LumoConnect(FAcClose, &QAction::triggered, this, &QDialog::accept);
    LumoConnect(FLicense, &TAboutLinkLabel::Clicked, this,
                [] { ShowLicenseText(QStringLiteral("最终用户许可协议"), QStringLiteral("LICENSE"), true); });
    LumoConnect(FOtherLicense, &TAboutLinkLabel::Clicked, this,
                [] { ShowLicenseText(QStringLiteral("其他版本和版权信息"), QStringLiteral("LICENSES"), true); });
    // The label shows the bare host name; the scheme is put in front only for opening it.
    LumoConnect(FUrl, &TAboutLinkLabel::Clicked, this,
                [this] { OpenWebPage(QStringLiteral("http://") + FUrl->text()); });

    FillTitle();
    FillMemo();
    // The box sees keys before its controls do.
    installEventFilter(this);
    // The search goes through all levels, so it also reaches the memo's inner viewport, which
    // eventFilter tests for. A widget added later needs its own installEventFilter call.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// The child labels are destroyed later, by the base class, so FLogo still exists while the effect
// is deleted.
TAboutForm::~TAboutForm() {
    delete FEffect; // puts the logo's own picture back first
    FEffect = nullptr;
}

// The logo is set before exec because showEvent puts in the built-in one when none was assigned. A
// missing file or unreadable picture leaves that default in place.
int TAboutForm::Execute(const QString& ALogoFile, const QString& ATitle, QWidget* parent) {
    TAboutForm form(parent);
    if (!ALogoFile.isEmpty() && QFileInfo::exists(ALogoFile)) {
        const QPixmap logo(ALogoFile);
        if (!logo.isNull())
            form.SetLogo(logo);
    }
    form.SetTitle(ATitle);
    return form.exec();
}

// The callback can change the box before it is shown. The form lives on the stack here, so the
// callback must not keep the pointer.
int TAboutForm::Execute(const TAboutFormNotifyEvent& ACallBack, QWidget* parent) {
    TAboutForm form(parent);
    if (ACallBack)
        ACallBack(&form);
    return form.exec();
}

void TAboutForm::ShowCopyRight() { ShowLicenseText(QStringLiteral("版权声明"), QStringLiteral("COPYRIGHT"), false); }

// Gives the picture as the label holds it, already scaled, not the one passed to SetLogo.
QPixmap TAboutForm::Logo() const { return FLogo->pixmap(); }

// Stretches the picture to the label's 160 x 200 without keeping its proportions, so a 320 x 200
// one is squeezed to half its width. A null picture changes nothing, so the default logo can still
// load.
void TAboutForm::SetLogo(const QPixmap& value) {
    if (value.isNull())
        return;
    FLogo->setPixmap(value.scaled(FLogo->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    FLogoAssigned = true;
    FUseLogo = true;
}

bool TAboutForm::ShowSupportBtn() const { return FAcSupport->isVisible(); }
// The button is a separate widget that merely triggers the action, so both have to be shown or
// hidden together.
void TAboutForm::SetShowSupportBtn(bool value) {
    FAcSupport->setVisible(value);
    FSupportButton->setVisible(value);
}
bool TAboutForm::ShowSysInfoBtn() const { return FAcSysInfo->isVisible(); }
void TAboutForm::SetShowSysInfoBtn(bool value) {
    FAcSysInfo->setVisible(value);
    FSysInfoButton->setVisible(value);
}

QString TAboutForm::Title() const { return FProduct->text(); }

// An empty value keeps the title and the caption as they were.
void TAboutForm::SetTitle(const QString& value) {
    if (value.isEmpty())
        return;
    FProduct->setText(value);
    setWindowTitle(QStringLiteral("关于 %1").arg(value));
}

// Works on UTF-16 units: "é" (0xE9) counts, and so does either half of a surrogate pair.
bool TAboutForm::HasMultiByteChars(const QString& AText) {
    for (const QChar c : AText)
        if (c.unicode() > 0x7F)
            return true;
    return false;
}

// Takes a non-ASCII description at once. Otherwise a title "Orders" gives way to a caption "Main",
// while "订单" stays, and an empty title counts as ASCII, so the caption replaces it too. The
// description and then the module name fill in only when the result is still empty.
QString TAboutForm::ProductTitle(const QString& AFileDescription, const QString& AApplicationTitle,
                                 const QString& AActiveCaption, const QString& AModuleFileName) {
    if (HasMultiByteChars(AFileDescription))
        return AFileDescription;
    QString title = AApplicationTitle;
    if (!HasMultiByteChars(AApplicationTitle) && !AActiveCaption.isEmpty())
        title = AActiveCaption;
    if (title.isEmpty())
        title = AFileDescription;
    if (title.isEmpty())
        title = AModuleFileName;
    return title;
}

void TAboutForm::FillTitle() {
    // This program has no version resource: its description is the application's display name.
    const QString description = QGuiApplication::applicationDisplayName();
    const QString appTitle = platform::config::Value(QString::fromLatin1(platform::config::kApplicationTitle));
    // The constructor runs before the box is shown, so this is the window that was active
    // beforehand; there may be none, which gives an empty caption.
    const QWidget* active = QApplication::activeWindow();
    SetTitle(ProductTitle(description, appTitle, active ? active->windowTitle() : QString(),
                          QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    QString version = GetFileVersionText();
    if (version.isEmpty())
        version = QStringLiteral("0.0.0.0");
    FVersion->setText(QStringLiteral("版本：%1").arg(version));
}

void TAboutForm::FillMemo() {
    const QString copyright = TvxRichText(QStringLiteral("COPYRIGHT"));
    if (!copyright.isEmpty()) {
        FInfo->setHtml(copyright);
        return;
    }
    FInfo->setPlainText(QStringList{AboutSysInfo::ComputerBlock(), AboutSysInfo::OperatingSystemBlock(),
                                    AboutSysInfo::MemoryBlock(), AboutSysInfo::ModulesBlock()}
                            .join(QString()));
}

// Loads the default logo at the first show, so a SetLogo call made before that wins.
void TAboutForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!FLogoAssigned) {
        // The resource name has no suffix, so the picture format is named here.
        const QPixmap logo(QStringLiteral(":/TVX/LOGO"), "JPG");
        if (!logo.isNull()) {
            FLogo->setPixmap(logo.scaled(FLogo->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            FUseLogo = true;
        }
        // Set even when the load failed, so later shows do not try again. FUseLogo then stays
        // false and RunFade returns at once.
        FLogoAssigned = true;
    }
}

// Blank input answers false. An address with "://" is parsed as it stands; for others Qt guesses,
// so "support.example.com" becomes an http address and an existing absolute path a file one.
bool TAboutForm::OpenWebPage(const QString& AUrl) {
    const QString url = AUrl.trimmed();
    if (url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url.contains(QLatin1String("://")) ? QUrl(url) : QUrl::fromUserInput(url));
}

void TAboutForm::CopySysInfoToClipboard() { QApplication::clipboard()->setText(AboutSysInfo::ClipboardText()); }

void TAboutForm::ShowSysInfo() {
    // There is no system-information program to start here: the box shows the facts itself.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = AboutSysInfo::SystemInfoText();
    // Restored before the message box opens; otherwise the wait cursor would stay for as long as
    // the box is up.
    QApplication::restoreOverrideCursor();
    RunOwnTextMessageBox(text, QStringLiteral("系统信息"), MB_ICONINFORMATION | MB_OK);
}

// Without a build time text the double-click shows nothing.
void TAboutForm::ShowBuildTime() {
    const QString built = QString::fromLatin1(LUMO_BUILD_TIME);
    if (!built.isEmpty())
        RunMessageBox(QStringLiteral("编译时间: %1").arg(built), windowTitle(), MB_ICONINFORMATION | MB_OK);
}

bool TAboutForm::ShowHiddenSplash() {
    const QPixmap picture(QStringLiteral(":/TVX/SPLASHHIGH"), "JPG");
    if (picture.isNull())
        return false;
    TSplashForm splash(picture);
    // The size was fixed in the splash's constructor, so it can be centred before it is shown. On
    // a 1920 x 1080 screen at the origin an 800 x 600 picture goes to (959 - 399, 539 - 299) =
    // (560, 240).
    if (QScreen* screen = QApplication::primaryScreen())
        splash.move(screen->geometry().center() - splash.rect().center());
    TLumoPrompt prompt;
    prompt.Kind = pkMessageBox;
    prompt.Message = QStringLiteral("SPLASHHIGH");
    // The prompt refers to the local splash, which stays alive because RunPrompt is called within
    // its scope.
    prompt.Dialog = &splash;
    RunPrompt(prompt, [&] { return splash.exec(); });
    return true;
}

// Adds one released key to FInput and compares the whole of it with the hidden words. Alt with Q,
// Z, V, K gives "QZVK" and a match; a leading A gives "AQZVK", which cannot match until Alt is let
// go and clears it.
bool TAboutForm::KeyReleased(const QKeyEvent* AEvent) {
    // Letting Alt itself go ends the word too, whatever modifiers that release reports.
    if (!(AEvent->modifiers() & Qt::AltModifier) || AEvent->key() == Qt::Key_Alt) {
        FInput.clear();
        return false;
    }
    const int key = AEvent->key();
    // Keypad digits carry the same key codes as the digit row; only the modifier tells them apart.
    const bool mainDigit = key >= Qt::Key_0 && key <= Qt::Key_9 && !(AEvent->modifiers() & Qt::KeypadModifier);
    // Qt's codes for these keys equal the upper-case ASCII letters and the digits, so the code can
    // be stored as a character. That is also why the splash word is compared without regard to
    // case.
    const bool typed = (key >= Qt::Key_A && key <= Qt::Key_Z) || mainDigit;
    // Any other key let go while Alt is held (Shift, a keypad digit, F2...) still counts as a
    // keystroke: it breaks the word, which then needs Alt released and typed afresh.
    FInput += typed ? QChar(key) : QChar(QChar::ReplacementCharacter);
    // Only bounds the length while Alt stays down; both words are shorter, so a text this long no
    // longer matches.
    if (FInput.size() > 16)
        FInput = FInput.right(16);
    if (FInput.compare(QLatin1String(kSplashWord), Qt::CaseInsensitive) == 0) {
        // Cleared before the modal window opens, because Alt may be let go there, where this form
        // does not see it.
        FInput.clear();
        ShowHiddenSplash();
    } else if (FInput == QLatin1String(kGameCode)) {
        FInput.clear();
        TEasterEggsForm::Execute();
    }
    return true;
}

// Returning true ends the event here; the cases that break pass it on to the base class and then
// to the widget.
bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        // Escape accepts the box here, where a plain QDialog would reject it, so Execute answers
        // Accepted for it.
        if (key->key() == Qt::Key_Escape || (ctrl && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))) {
            accept();
            return true;
        }
        // Taken before the memo sees it, so Ctrl+C copies the system facts and not the text
        // selected there.
        if (ctrl && key->key() == Qt::Key_C) {
            CopySysInfoToClipboard();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        // A key let go with Alt held is taken here, so it does not travel on to the parents and count twice.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat() && KeyReleased(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::MouseButtonDblClick:
        // Mouse events over a text edit arrive at its viewport, so the memo is tested both ways
        // below.
        if (watched == FProduct)
            ShowBuildTime();
        else if (watched == FLogo)
            StartLogoEffects();
        else if (watched == FInfo || watched == FInfo->viewport())
            ShowLicenseText(QStringLiteral("版权声明"), QStringLiteral("COPYRIGHT"), true);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// T runs from 0 (all fresh) to 256 (all base), so the weights always add up to 256 and the result
// fits a byte. With bytes 200 and 100 and T = 64 it is (200 x 192 + 100 x 64) / 256 = 175.
QImage TAboutForm::BlendPictures(const QImage& AFresh, const QImage& ABase, int T) {
    const QImage fresh = AFresh.convertToFormat(QImage::Format_RGB888);
    // Scaled to the fresh picture's size, because the loop below reads both at the same offsets.
    const QImage base = ABase.convertToFormat(QImage::Format_RGB888).scaled(fresh.size());
    QImage out(fresh.size(), QImage::Format_RGB888);
    for (int y = 0; y < out.height(); ++y) {
        // Rows are fetched one by one because QImage pads them to 4 bytes: a row 5 pixels wide
        // holds 15 colour bytes but takes 16.
        const uchar* f = fresh.constScanLine(y);
        const uchar* b = base.constScanLine(y);
        uchar* o = out.scanLine(y);
        for (int i = 0; i < 3 * out.width(); ++i)
            o[i] = uchar((f[i] * (256 - T) + b[i] * T) / 256);
    }
    return out;
}

void TAboutForm::StartLogoEffects() {
    // Made at the first double-click and reused afterwards; the destructor deletes it.
    if (!FEffect)
        FEffect = new TImageWaterEffect(FLogo);
    FEffect->SetActive(true);
    RunFade();
    FLogo->setToolTip(QString());
}

// Fades from the logo as it looks now to the picture in FBaseBmp and back, on FDraw in place of
// FLogo. It blocks its caller until it is done.
void TAboutForm::RunFade() {
    if (!FUseLogo)
        return;
    // Grabbed at the first fade only and kept, so later fades go towards that first look while
    // fresh is taken anew.
    if (FBaseBmp.isNull())
        FBaseBmp = FLogo->grab().toImage().scaled(FLogo->size());
    // Grabbed before the label is hidden. Scaling brings a grab made at a higher pixel ratio back
    // to the label's nominal size.
    const QImage fresh = FLogo->grab().toImage().scaled(FLogo->size());
    FLogo->hide();
    FDraw->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto step = [&](int t) {
        FDraw->setPixmap(QPixmap::fromImage(BlendPictures(fresh, FBaseBmp, t)));
        // Lets the new frame be painted, at every eighth step: 32 times on the way up and 32 on
        // the way down. With FAnimated off the same frames are computed without running events.
        if (FAnimated && t % 8 == 0)
            QCoreApplication::processEvents();
    };
    for (int t = 1; t <= 256; ++t)
        step(t);
    // Holds the base picture for half a second; step 256 is a multiple of 8, so it has had its
    // turn to be painted.
    if (FAnimated)
        QThread::msleep(500);
    // Starts at 255 because 256 was just shown, and ends at 0, the fresh picture itself, so the
    // swap back to FLogo does not jump.
    for (int t = 255; t >= 0; --t)
        step(t);
    FDraw->hide();
    FLogo->show();
    QApplication::restoreOverrideCursor();
}
