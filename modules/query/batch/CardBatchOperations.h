#pragma once

#include "core/model/LumoDataEntityInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class TCardQueryFrame;

// The two batch actions of a card query frame: the batch hand-over (acHand), which gathers every
// card of the current filter in a state that may be handed over and opens a new hand-card
// application for them, and the batch change (acBatchChangeCardInfo), which reads card numbers
// from an .xlsx list, checks them on the server and moves the found cards to the chosen region
// and/or state. Lives as a child of its frame and drives the frame's btnHand and
// btnBatchChangeCardInfo.
class TCardBatchOperations : public QObject {
    Q_OBJECT

public:
    explicit TCardBatchOperations(TCardQueryFrame& AFrame);

    // The operations attached to a frame, or null.
    static TCardBatchOperations* Of(const TCardQueryFrame& AFrame);

    // The card states that may be handed over, and their condition text.
    static const QList<TLumoDeviceStateType>& HandOverStates();
    static QString HandOverStateCondition();
    // Where the refused numbers of an import go: the file's .xlsx ending becomes "错误锁号.xlsx".
    static QString ErrorSheetFileName(const QString& AImportFileName);

    // Opens the hand-card application for the gathered cards; tests and tools may replace it
    // (an empty function restores the detail tab of THandCardFrame).
    using THandCardsOpener = std::function<void(const QList<TLumoCardInfo>& ACards)>;
    static void SetHandCardsOpener(THandCardsOpener AOpen);
    static void OpenHandCards(const QList<TLumoCardInfo>& ACards);

    void Hand();
    void BatchChangeCardInfo();

    QAction* acHand() const { return FacHand; }
    QAction* acBatchChangeCardInfo() const { return FacBatchChangeCardInfo; }
    const QList<TLumoCardInfo>& HandCards() const { return FHandCards; }
    const QString& ImportExcelFileName() const { return FImportExcelFileName; }

private:
    struct TCheckOutcome {
        QStringList CardIds;
        QStringList RefusedNums;
    };
    void GatherHandCards();
    bool ReadAndCheck(TCheckOutcome& AOutcome);
    void ChangeCards(const TCheckOutcome& AOutcome, int ACountryId, bool AChangeCountry, int AState, bool AChangeState);

    TCardQueryFrame& FFrame;
    QAction* FacHand;
    QAction* FacBatchChangeCardInfo;
    QList<TLumoCardInfo> FHandCards;
    QString FImportExcelFileName;
};
