#pragma once

#include "core/vocabulary/LumoTypes.h"
#include "modules/mailbox/LumoMailBoxFilter.h"
#include "platform/rtl/DateTime.h"
#include "shell/frames/BaseFram.h"

#include <QList>
#include <QString>

#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QLineEdit;
class TLumoDBGrid;
class TLumoImageList;
class TLumoMailBoxManagerNew;
class TPageControlFrame;
namespace LumoFormApplyManagerNew {
class TLumoFormApplyNewManager;
}
namespace platform {
class TMemTableEh;
}

// One box of the mailbox: its mails page by page under a filter. Opening a mail marks it read
// and opens the form behind it as a detail tab; the inbox exports form details and reports its
// count of forms awaiting approval as a badge; the draft box deletes mails. The box is fixed by
// the subclass.
class TMailBoxFrame : public TBaseFrame {
    Q_OBJECT

public:
    // Where the frames' managers connect: empty address and port 0 mean the server setting.
    // Tools and tests point them at another server.
    static void SetServer(const QString& AServerAddress, int AServerPort);

    ~TMailBoxFrame() override;

    TLumoMailType MailType() const { return FMailType; }

    QLineEdit* edtTopic() const { return FedtTopic; }
    QLineEdit* edtCode() const { return FedtCode; }
    QComboBox* cbApplyType() const { return FcbApplyType; }
    QComboBox* cbApplyState() const { return FcbApplyState; }
    QComboBox* cbMyApproval() const { return FcbMyApproval; }
    QLineEdit* edtAppliorName() const { return FedtAppliorName; }
    QLineEdit* edtStartTime() const { return FedtStartTime; }
    TLumoDBGrid* dgMail() const { return FdgMail; }
    platform::TMemTableEh* mtMail() const { return FmtMail; }
    platform::TMemTableEh* mtAllMail() const { return FmtAllMail; }
    platform::TMemTableEh* mtExportCard() const { return FmtExportCard; }
    TPageControlFrame* PageFrame() const { return FPageFrame; }
    QAction* acSearch() const { return FacSearch; }
    QAction* acClear() const { return FacClear; }
    QAction* acDelete() const { return FacDelete; }
    QAction* acExport() const { return FacExport; }
    QAction* acSelectAll() const { return FacSelectAll; }

    // What the date-range popup's confirmation does: the range is stored and shown.
    void SetStartTimeRange(platform::TDateTime ABegin, platform::TDateTime AEnd);
    // Marks the mail of the row read and opens its form (the grid's double-click on a data cell).
    void OpenMail(int ARow);
    // The filter fingerprint of the current choices.
    QString SearchCondition() const;

protected:
    TMailBoxFrame(QWidget* owner, TBaseFrameContext* context);
    void DoCreate() override;
    void DoDestroy() override;
    void InitUI() override;
    void DoUpdateUI() override;
    virtual TLumoMailType GetMailType() const = 0;

private:
    LumoMailBoxFilter::TMailFilterInput FilterInput() const;
    QString RangeCaption() const;
    void InitBoxUI();
    void HideColumns(const QStringList& AFields);
    void QueryPage(int APageIndex);
    void ClearFilter();
    void PopupRange();
    void DeleteMails();
    void ExportForms();
    void WriteExport(const QString& AFileName);
    void TickAll(bool AChecked);
    void UpdateActions();

    TLumoMailType FMailType = mtInBox;
    std::unique_ptr<TLumoMailBoxManagerNew> FMailBoxManager;
    std::unique_ptr<LumoFormApplyManagerNew::TLumoFormApplyNewManager> FFormApplyManager;
    TPageControlFrame* FPageFrame = nullptr;
    QList<LumoMailBoxFilter::TMailApplyTypeItem> FApplyTypeList;
    QString FOldSearchCondition;
    platform::TDateTime FStartBeginTime;
    platform::TDateTime FStartEndTime;

    QActionGroup* FacMain;
    QAction* FacSearch;
    QAction* FacClear;
    QAction* FacDelete;
    QAction* FacExport;
    QAction* FacSelectAll;
    QLineEdit* FedtTopic;
    QLineEdit* FedtCode;
    QComboBox* FcbApplyType;
    QComboBox* FcbApplyState;
    QComboBox* FcbMyApproval;
    QLineEdit* FedtAppliorName;
    QLineEdit* FedtStartTime;
    QWidget* FlblApplyState;
    QWidget* FlblMyApproval;
    QWidget* FlblCode;
    QWidget* FlblAppliorName;
    TLumoDBGrid* FdgMail;
    platform::TMemTableEh* FmtMail;
    platform::TMemTableEh* FmtAllMail;
    platform::TMemTableEh* FmtExportCard;
    TLumoImageList* FilImportance;
    QWidget* FpnlPageControl;
};

class TMailDraftBoxFrame : public TMailBoxFrame {
    Q_OBJECT
protected:
    using TMailBoxFrame::TMailBoxFrame;
    TLumoMailType GetMailType() const override { return mtDraftBox; }
};

class TMailInBoxFrame : public TMailBoxFrame {
    Q_OBJECT
protected:
    using TMailBoxFrame::TMailBoxFrame;
    TLumoMailType GetMailType() const override { return mtInBox; }
};

class TMailOriginalBoxFrame : public TMailBoxFrame {
    Q_OBJECT
protected:
    using TMailBoxFrame::TMailBoxFrame;
    TLumoMailType GetMailType() const override { return mtOriginalBox; }
};

class TMailNotificationBoxFrame : public TMailBoxFrame {
    Q_OBJECT
protected:
    using TMailBoxFrame::TMailBoxFrame;
    TLumoMailType GetMailType() const override { return mtNotificationBox; }
};
