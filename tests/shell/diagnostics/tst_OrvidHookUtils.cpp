/*
 * Checks a code hook that overwrites the start of a function with a jump and keeps the displaced
 * instructions in a trampoline. The tests run small x86-64 functions written as bytes into a page
 * of their own, so patching cannot touch the test program's code. They call both the patched start
 * and the trampoline, then unhook and compare the bytes with a copy taken before. Starts that
 * cannot be moved must be refused without a change.
 */
#include "shell/diagnostics/OrvidHookUtils.h"

#include "core/util/hooks/LumoCodeMemory.h"

#include <QtTest>

#include <cstring>

namespace {

using TIntFn = int (*)(int);
// Returns a value that none of the hooked functions gives here, so -7 proves that the jump was
// taken.
int Replacement(int) { return -7; }

// Reading the pointer through a volatile keeps the compiler from settling the call in advance: the
// bytes in memory at that moment are what runs.
int CallThrough(void* fn, int a) {
    void* volatile p = fn;
    return reinterpret_cast<TIntFn>(p)(a);
}

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

// Code at the start of a read-execute page; `pieces` more code blocks at 0x100 steps.
class TCode {
public:
    explicit TCode(const QList<QByteArray>& pieces) {
        FPage = static_cast<quint8*>(LumoCodeMemory::AllocNearPage(reinterpret_cast<void*>(&Replacement)));
        if (!FPage)
            return;
        // 0xCC is the breakpoint instruction, so running past the end of a block stops at once.
        // All writing has to come before SealPage(), which makes the page read-execute.
        std::memset(FPage, 0xCC, LumoCodeMemory::kPageSize);
        for (int i = 0; i < pieces.size(); ++i)
            std::memcpy(FPage + 0x100 * i, pieces[i].constData(), pieces[i].size());
        if (!LumoCodeMemory::SealPage(FPage)) {
            LumoCodeMemory::FreePage(FPage);
            // At(0) is then null, which a test can check before it runs the code.
            FPage = nullptr;
        }
    }
    ~TCode() { LumoCodeMemory::FreePage(FPage); }
    quint8* At(int piece) const { return FPage + 0x100 * piece; }
    // Returns a copy, so a result taken before hooking still holds the old bytes afterwards.
    QByteArray Bytes(int piece, int n) const { return QByteArray(reinterpret_cast<const char*>(At(piece)), n); }

private:
    quint8* FPage = nullptr;
};

// Builds jmp [rip+0], 6 bytes, followed by the 8-byte target it reads: 14 bytes, the form of an
// import stub.
QByteArray JumpThrough(quint8* to) {
    QByteArray stub = Hex("ff2500000000");
    const auto addr = reinterpret_cast<quintptr>(to);
    stub.append(reinterpret_cast<const char*>(&addr), 8);
    return stub;
}

} // namespace

class TestOrvidHookUtils : public QObject {
    Q_OBJECT
private slots:
    void codeLength_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("length");
        QTest::newRow("one long instruction") << Hex("b82a000000c3") << 5;
        // The jump needs 5 bytes and instructions cannot be split: 1 + 2 = 3 is too short, so the
        // third is taken whole and gives 6.
        QTest::newRow("1, 2 and 3 bytes") << Hex("9089f883c005c3") << 6;
        QTest::newRow("longer than 5") << Hex("48b88877665544332211c3") << 10;
        // Only 2 bytes come before the return, too few for the jump, and what follows a return may
        // belong to something else.
        QTest::newRow("return too early") << Hex("89f8c3") << 0;
        QTest::newRow("undecodable") << Hex("0690909090") << 0;
    }
    void codeLength() {
        QFETCH(QByteArray, code);
        QFETCH(int, length);
        // The padding lets the decoder look beyond the short samples without leaving the buffer.
        QCOMPARE(GetCodeLength((code + QByteArray(16, char(0xCC))).constData()), length);
    }

    void hookCallThroughAndUnhook() {
        // nop; mov eax, edi; add eax, 5; ret
        TCode code({Hex("9089f883c005c3")});
        QVERIFY(code.At(0));
        const QByteArray before = code.Bytes(0, 8);
        void* trampoline = nullptr;
        QVERIFY(HookCode(code.At(0), reinterpret_cast<void*>(&Replacement), trampoline));
        QCOMPARE(code.Bytes(0, 1), Hex("e9"));
        QCOMPARE(code.Bytes(0, 6).right(1), Hex("90")); // L - 5 no-ops after the jump
        QCOMPARE(CallThrough(code.At(0), 10), -7);
        // The trampoline still runs the old code: 10 + 5 = 15.
        QCOMPARE(CallThrough(trampoline, 10), 15);
        quint32 length;
        // The trampoline keeps the displaced length at offset 51, which is not aligned for a
        // 32-bit read, hence memcpy.
        std::memcpy(&length, static_cast<quint8*>(trampoline) + 51, 4);
        QCOMPARE(length, 6u);
        QVERIFY(UnhookCode(trampoline));
        QCOMPARE(trampoline, nullptr);
        QCOMPARE(code.Bytes(0, 8), before);
        QCOMPARE(CallThrough(code.At(0), 10), 15);
        // The first unhook set the handle to null, and a null handle is refused.
        QVERIFY(!UnhookCode(trampoline));
    }

    void secondUnhookOfAStaleHandleFails() {
        TCode code({Hex("b82a000000c3")});
        void* trampoline = nullptr;
        QVERIFY(HookCode(code.At(0), reinterpret_cast<void*>(&Replacement), trampoline));
        // Unhooking clears only the variable passed to it, so this copy still holds the old
        // address.
        void* copy = trampoline;
        QVERIFY(UnhookCode(trampoline));
        const QByteArray after = code.Bytes(0, 6);
        QVERIFY(!UnhookCode(copy));
        QCOMPARE(code.Bytes(0, 6), after);
    }

    void chainOfImportStubsIsResolved() {
        TCode code({Hex("b82a000000c3")});
        // `first` jumps through its cell to `stubs`, which jumps through its own to `code`.
        TCode stubs({JumpThrough(code.At(0))});
        TCode first({JumpThrough(stubs.At(0))});
        const QByteArray stubBytes = first.Bytes(0, 14);
        void* trampoline = nullptr;
        QVERIFY(HookCode(first.At(0), reinterpret_cast<void*>(&Replacement), trampoline));
        // The stub stays as it was: the patch goes to the function at the end of the chain, so
        // callers that arrive by another route are hooked too.
        QCOMPARE(first.Bytes(0, 14), stubBytes);
        QCOMPARE(CallThrough(first.At(0), 0), -7);
        QCOMPARE(CallThrough(trampoline, 0), 42);
        QVERIFY(UnhookCode(trampoline));
        QCOMPARE(CallThrough(first.At(0), 0), 42);
    }

    void positionDependentStartsAreRefused_data() {
        QTest::addColumn<QByteArray>("code");
        // Each sample has an operand counted from its own address, which would point elsewhere
        // once copied to the trampoline. This call is exactly 5 bytes long, so length is not the
        // reason for refusal.
        QTest::newRow("call first") << Hex("e800000000c3");
        QTest::newRow("rip-relative load") << Hex("8b0500000000c3");
        QTest::newRow("short jump among the bytes") << Hex("85ff7401c3c3");
    }
    void positionDependentStartsAreRefused() {
        QFETCH(QByteArray, code);
        TCode page({code});
        const QByteArray before = page.Bytes(0, 8);
        void* trampoline = nullptr;
        QVERIFY(!HookCode(page.At(0), reinterpret_cast<void*>(&Replacement), trampoline));
        QCOMPARE(trampoline, nullptr);
        // A refused hook leaves both the handle and the code as they were.
        QCOMPARE(page.Bytes(0, 8), before);
    }

    void missingAddresses() {
        void* trampoline = nullptr;
        QVERIFY(!HookCode(nullptr, reinterpret_cast<void*>(&Replacement), trampoline));
        QVERIFY(!HookCode(reinterpret_cast<void*>(&Replacement), nullptr, trampoline));
        QVERIFY(!UnhookCode(trampoline));
    }
};

// No application object is created, as nothing here uses an event loop or widgets.
QTEST_APPLESS_MAIN(TestOrvidHookUtils)
#include "tst_OrvidHookUtils.moc"
