#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QTextEdit;
class TAboutLinkLabel;
class TImageWaterEffect;
class TAboutForm;

using TAboutFormNotifyEvent = std::function<void(TAboutForm*)>;

// The modal About box: product title, version and copyright of this program, the maker's
// address, links to the agreement texts, the logo and an information memo. Hidden: a
// double-click on the logo starts a water ripple, a word typed with Alt held shows the splash
// picture, a four-digit code typed with Alt held opens the tile game.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kSplashWord = "qzvk";
    static constexpr const char* kGameCode = "2048";

    explicit TAboutForm(QWidget* parent = nullptr);
    ~TAboutForm() override;

    // Creates the box, loads the logo from ALogoFile when that file exists (a failing load is
    // ignored), sets a non-empty title, shows the box modally and answers its result.
    static int Execute(const QString& ALogoFile = {}, const QString& ATitle = {}, QWidget* parent = nullptr);
    static int Execute(const TAboutFormNotifyEvent& ACallBack, QWidget* parent = nullptr);
    static void ShowCopyRight();

    QPixmap Logo() const;
    void SetLogo(const QPixmap& value);
    bool ShowSupportBtn() const;
    void SetShowSupportBtn(bool value);
    bool ShowSysInfoBtn() const;
    void SetShowSysInfoBtn(bool value);
    QString Title() const;
    // A non-empty title also captions the box "关于 %s".
    void SetTitle(const QString& value);
    bool UseLogo() const { return FUseLogo; }
    QString Input() const { return FInput; }

    // Characters that need more than one byte in a legacy code page (anything beyond ASCII).
    static bool HasMultiByteChars(const QString& AText);
    // The title: a file description with such characters; otherwise the application title, or
    // the active window's caption when the application title is plain ASCII; then the file
    // description; then the module's file name.
    static QString ProductTitle(const QString& AFileDescription, const QString& AApplicationTitle,
                                const QString& AActiveCaption, const QString& AModuleFileName);
    // One step of the logo fade: each byte (fresh x (256 - t) + base x t) div 256.
    static QImage BlendPictures(const QImage& AFresh, const QImage& ABase, int T);
    // Opens a web page (an address with "://") or anything else through the desktop.
    static bool OpenWebPage(const QString& AUrl);
    static void CopySysInfoToClipboard();

    // The hidden splash; false when there is no "SPLASHHIGH" picture.
    bool ShowHiddenSplash();
    // What a double-click on the logo does: the ripple, then the fade.
    void StartLogoEffects();
    // The fade pauses between steps and lets waiting events run; tests switch that off.
    void SetAnimated(bool value) { FAnimated = value; }
    TImageWaterEffect* Effect() const { return FEffect; }

    QLabel* lblProduct() const { return FProduct; }
    QLabel* lblVersion() const { return FVersion; }
    QLabel* lblCopyRight() const { return FCopyRight; }
    QLabel* imgLogo() const { return FLogo; }
    QTextEdit* memInfo() const { return FInfo; }
    TAboutLinkLabel* lblLicense() const { return FLicense; }
    TAboutLinkLabel* lblOtherLicense() const { return FOtherLicense; }
    TAboutLinkLabel* lblOrvidexUrl() const { return FUrl; }
    QAction* acSysInfo() const { return FAcSysInfo; }
    QAction* acSupport() const { return FAcSupport; }
    QAction* acClose() const { return FAcClose; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FillTitle();
    void FillMemo();
    // True when the key was let go with Alt held (and so went into the typed word).
    bool KeyReleased(const QKeyEvent* AEvent);
    void RunFade();
    void ShowSysInfo();
    void ShowBuildTime();

    QString FInput;
    QImage FBaseBmp;
    bool FUseLogo = false;
    bool FLogoAssigned = false;
    bool FAnimated = true;
    TImageWaterEffect* FEffect = nullptr;

    QLabel* FProduct = nullptr;
    QLabel* FVersion = nullptr;
    QLabel* FCopyRight = nullptr;
    QLabel* FLogo = nullptr;
    QLabel* FDraw = nullptr;
    QTextEdit* FInfo = nullptr;
    TAboutLinkLabel* FLicense = nullptr;
    TAboutLinkLabel* FOtherLicense = nullptr;
    TAboutLinkLabel* FUrl = nullptr;
    QPushButton* FSysInfoButton = nullptr;
    QPushButton* FSupportButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QAction* FAcSysInfo = nullptr;
    QAction* FAcSupport = nullptr;
    QAction* FAcClose = nullptr;
};
