/*
 * Checks code hooks on x86-64 from the bottom up: instruction lengths first, then patching a
 * function's entry, then swapping an entry in a virtual table. The hook tests follow one pattern:
 * call the function, install a replacement, call both the patched entry and the trampoline that
 * still runs the original code, remove the hook and compare. Targets are either HookTarget, a
 * compiled function shared by several tests, or hand-assembled bytes in a page of their own. As
 * HookTarget is shared, a test has to take its hook off again before the next one runs.
 */
#include "core/util/hooks/LumoCodeMemory.h"
#include "core/util/hooks/LumoHookUtils.h"
#include "core/util/hooks/LumoInstructionDecoder.h"

#include <QtTest>

#include <cstring>

#include <sys/mman.h>

// Outside the anonymous namespace (and built without speculative devirtualisation) so that calls
// really go through the virtual table.
struct TShape {
    virtual ~TShape() = default;
    virtual int Sides() const { return 0; }
    virtual int Corners() const { return 0; }
};
struct TSquare : TShape {
    int Sides() const override { return 4; }
    // Differs from the base class's 0, from Sides() and from the fake's 99, so the result tells
    // which function ran.
    int Corners() const override { return 5; }
};
// Keeps the compiler from learning the object's real type in the caller, where it could otherwise
// call TSquare's methods directly.
__attribute__((noipa)) TShape* NewSquare() { return new TSquare; }
// A plain function can fill the slot because the calling convention passes the object pointer like
// a first argument.
int FakeCorners(const TShape*) { return 99; }

namespace {

// Being volatile, it forces a real store and load in HookTarget, which therefore cannot be folded
// away.
volatile int gSink = 0;

// The result is 4 * a + b, as gSink holds a by then: for 2 and 5 that is 6 + 5 + 2 = 13.
__attribute__((noinline)) int HookTarget(int a, int b) {
    gSink = a;
    return a * 3 + b + gSink;
}

using TIntFn = int (*)(int, int);
// Filled by InstallCodeHook and read by HookReplacement at each call, so that replacement may run
// only while its hook is installed.
void* gTrampoline = nullptr;

int HookReplacement(int a, int b) { return reinterpret_cast<TIntFn>(gTrampoline)(a, b) + 1000; }
// Needs no trampoline, and -7 is a result that none of the hooked functions gives for the
// arguments used here.
int ConstReplacement(int, int) { return -7; }

// Calls through a pointer the compiler cannot see through, so the patched entry really runs.
int CallThrough(void* fn, int a, int b) {
    void* volatile p = fn;
    return reinterpret_cast<TIntFn>(p)(a, b);
}

// fromHex() skips characters that are not hex digits, so blanks may separate the bytes.
QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

// Hand-assembled functions in a read-execute page of their own.
class TCodePage {
public:
    // Builds the page while it is writable and seals it last. If allocating or sealing fails,
    // Code() returns null, which the tests check before going on. The data cell is optional: a
    // negative dataAt leaves it out.
    explicit TCodePage(const QByteArray& code, int dataAt = -1, qint32 data = 0) {
        FPage = static_cast<quint8*>(LumoCodeMemory::AllocNearPage(reinterpret_cast<void*>(&HookTarget)));
        if (!FPage)
            return;
        // 0xCC is the breakpoint instruction, so code that runs past its end stops at once instead
        // of executing leftovers.
        std::memset(FPage, 0xCC, LumoCodeMemory::kPageSize);
        std::memcpy(FPage, code.constData(), code.size());
        if (dataAt >= 0)
            std::memcpy(FPage + dataAt, &data, 4);
        if (!LumoCodeMemory::SealPage(FPage)) {
            LumoCodeMemory::FreePage(FPage);
            FPage = nullptr;
        }
    }
    ~TCodePage() { LumoCodeMemory::FreePage(FPage); }
    quint8* Code() const { return FPage; }
    // Copies the bytes, so a result taken before a hook stays as it was while the page is patched.
    QByteArray Bytes(int n) const { return QByteArray(reinterpret_cast<const char*>(FPage), n); }

private:
    quint8* FPage = nullptr;
};

// The slot of a virtual member function in its class's table (Itanium C++ ABI member pointers).
int SlotOf(int (TShape::*pmf)() const) {
    std::uintptr_t raw;
    std::memcpy(&raw, &pmf, sizeof raw);
    // For a virtual function the first word is the table offset in bytes plus 1; for any other it
    // is an even address, hence -1. TShape's destructor takes two slots and Sides() the third, so
    // Corners() gives 25, and (25 - 1) / 8 = 3.
    return (raw & 1) ? int((raw - 1) / sizeof(void*)) : -1;
}

} // namespace

class TestLumoHookUtils : public QObject {
    Q_OBJECT
private slots:
    // A length of 0 means that the bytes are not accepted as an instruction. The rows concentrate
    // on what changes the length: prefixes, address forms and the size of the immediate.
    void instructionLengths_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("length");
        QTest::newRow("push rbp") << Hex("55") << 1;
        QTest::newRow("mov rbp, rsp") << Hex("4889e5") << 3;
        QTest::newRow("sub rsp, imm8") << Hex("4883ec10") << 4;
        QTest::newRow("sub rsp, imm32") << Hex("4881ec00010000") << 7;
        QTest::newRow("endbr64") << Hex("f30f1efa") << 4;
        QTest::newRow("movabs rax, imm64") << Hex("48b88877665544332211") << 10;
        QTest::newRow("mov eax, imm32") << Hex("b844332211") << 5;
        QTest::newRow("mov ax, imm16") << Hex("66b83412") << 4;
        // REX.W wins over the 66 prefix, so the immediate has 4 bytes: 2 prefixes + opcode + ModRM
        // + 4 = 8. Reading a 16-bit immediate would give 6.
        QTest::newRow("66 with REX.W keeps imm32") << Hex("6648c7c044332211") << 8;
        QTest::newRow("mov [rsp+8], imm32") << Hex("c744240844332211") << 8;
        QTest::newRow("mov rax, [rip+d]") << Hex("488b0578563412") << 7;
        QTest::newRow("mov r8, [r12+r13*4+d32]") << Hex("4f8b84ac78563412") << 8;
        // With mod 00, a SIB base field of 5 means no base register but a 4-byte displacement: 3 +
        // 4 = 7.
        QTest::newRow("SIB without base") << Hex("8b04ad78563412") << 7;
        QTest::newRow("call rel32") << Hex("e878563412") << 5;
        QTest::newRow("jz rel32") << Hex("0f8478563412") << 6;
        QTest::newRow("jmp rel8") << Hex("eb10") << 2;
        QTest::newRow("test cl, imm8") << Hex("f6c101") << 3;
        QTest::newRow("test ecx, imm32") << Hex("f7c101000000") << 6;
        // Shares opcode F7 with the test above it. The reg field of the ModRM byte decides, and
        // neg has no immediate.
        QTest::newRow("neg eax") << Hex("f7d8") << 2;
        QTest::newRow("mov eax, moffs64") << Hex("a18877665544332211") << 9;
        // The 67 prefix halves the address from 8 bytes to 4: 1 + 1 + 4 = 6.
        QTest::newRow("mov eax, moffs32") << Hex("67a144332211") << 6;
        QTest::newRow("enter") << Hex("c8100000") << 4;
        QTest::newRow("ret imm16") << Hex("c20800") << 3;
        QTest::newRow("rep ret") << Hex("f3c3") << 2;
        QTest::newRow("long nop") << Hex("662e0f1f840000000000") << 10;
        QTest::newRow("palignr") << Hex("660f3a0fc108") << 6;
        QTest::newRow("pshufb") << Hex("660f3800c1") << 5;
        QTest::newRow("vzeroupper") << Hex("c5f877") << 3;
        QTest::newRow("vmovaps xmm0, [rip+d]") << Hex("c5f8280578563412") << 8;
        QTest::newRow("vbroadcastss") << Hex("c4e27d18c0") << 5;
        // Opcode 18 again, as in the row above, but the VEX prefix selects another opcode map,
        // whose instructions carry an extra immediate byte.
        QTest::newRow("vinsertf128") << Hex("c4e37d18c101") << 6;
        QTest::newRow("invalid in 64-bit mode") << Hex("06") << 0;
        QTest::newRow("two REX bytes") << Hex("4848 89e5") << 0;
        // 15 prefixes and an opcode make 16 bytes, one more than the processor allows for an
        // instruction.
        QTest::newRow("more than 14 prefixes") << QByteArray(15, char(0x66)) + Hex("90") << 0;
    }
    void instructionLengths() {
        QFETCH(QByteArray, code);
        QFETCH(int, length);
        // The filler gives the decoder room to read ahead and makes sure that the length comes
        // from the instruction, not from the end of the data.
        QByteArray padded = code + QByteArray(16, char(0x90));
        const quint8* opcode = nullptr;
        QCOMPARE(GetInstructionLength(padded.constData(), &opcode), length);
        QCOMPARE(opcode != nullptr, length != 0);
    }

    void ripRelativeOperandsAndBranchesAreFound() {
        const QByteArray lea = Hex("488d0578563412") + QByteArray(8, char(0x90));
        // The displacement follows REX, opcode and ModRM, so it starts at offset 3. An instruction
        // without such an operand reports -1, as the movabs below does.
        QCOMPARE(DecodeInstruction(reinterpret_cast<const quint8*>(lea.constData())).RipDispOffset, 3);
        const QByteArray jcc = Hex("0f8478563412") + QByteArray(8, char(0x90));
        const auto* op = reinterpret_cast<const quint8*>(jcc.constData());
        QVERIFY(IsRelativeBranch(op));
        const QByteArray movabs = Hex("48b88877665544332211");
        QCOMPARE(DecodeInstruction(reinterpret_cast<const quint8*>(movabs.constData())).RipDispOffset, -1);
        const QByteArray shortJmp = Hex("eb10") + QByteArray(8, char(0x90));
        // The two-byte jump does not count as a relative branch here, unlike the form with a
        // 4-byte distance above.
        QVERIFY(!IsRelativeBranch(reinterpret_cast<const quint8*>(shortJmp.constData())));
    }

    void installCallThroughTrampolineAndRemove() {
        const QByteArray before(reinterpret_cast<const char*>(&HookTarget), 24);
        QCOMPARE(CallThrough(reinterpret_cast<void*>(&HookTarget), 2, 5), 13);
        QVERIFY(InstallCodeHook(reinterpret_cast<void*>(&HookTarget), reinterpret_cast<void*>(&HookReplacement),
                                gTrampoline));
        QVERIFY(gTrampoline);
        const auto distance = reinterpret_cast<qint64>(gTrampoline) - reinterpret_cast<qint64>(&HookTarget);
        // A 32-bit relative jump reaches 2 GB either way, so the trampoline has to lie within that
        // range of the function.
        QVERIFY(qAbs(distance) < (qint64(1) << 31));
        // The patched entry leads to HookReplacement, which calls the original through the
        // trampoline and adds 1000 to its 13.
        QCOMPARE(CallThrough(reinterpret_cast<void*>(&HookTarget), 2, 5), 1013);
        QCOMPARE(CallThrough(gTrampoline, 2, 5), 13);

        // RemoveCodeHook clears the variable it is given, so a copy is needed to try the old value
        // again afterwards.
        void* handle = gTrampoline;
        QVERIFY(RemoveCodeHook(gTrampoline));
        QCOMPARE(gTrampoline, nullptr);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&HookTarget), 24), before);
        QCOMPARE(CallThrough(reinterpret_cast<void*>(&HookTarget), 2, 5), 13);
        QVERIFY(!RemoveCodeHook(gTrampoline)); // cleared handle
        QVERIFY(!RemoveCodeHook(handle));      // a stale copy of it
    }

    void patchedCodeStaysNotWritable() {
        void* trampoline = nullptr;
        QVERIFY(InstallCodeHook(reinterpret_cast<void*>(&HookTarget), reinterpret_cast<void*>(&ConstReplacement),
                                trampoline));
        const int entry = LumoCodeMemory::Protection(reinterpret_cast<void*>(&HookTarget));
        const int page = LumoCodeMemory::Protection(trampoline);
        // Removed before the comparisons, since a failing QCOMPARE leaves the function at once and
        // would leave HookTarget patched for the tests that follow.
        QVERIFY(RemoveCodeHook(trampoline));
        QCOMPARE(entry & (PROT_WRITE | PROT_EXEC), PROT_EXEC);
        QCOMPARE(page, PROT_READ | PROT_EXEC);
    }

    void frameSetUpMovesWholeInstructions() {
        // push rbp; mov rbp, rsp; sub rsp, 16; mov eax, edi; add eax, esi; leave; ret
        TCodePage code(Hex("554889e54883ec1089f801f0c9c3"));
        QVERIFY(code.Code());
        const QByteArray before = code.Bytes(16);
        void* trampoline = nullptr;
        QVERIFY(InstallCodeHook(code.Code(), reinterpret_cast<void*>(&ConstReplacement), trampoline));
        // Reads the count of moved bytes from the header 64 bytes before the trampoline, so this
        // line depends on that layout. The entry jump needs 5 bytes; the instructions end at 1, 4
        // and 8, and 8 is the first end that covers it.
        QCOMPARE(static_cast<quint8*>(trampoline)[-64 + 8], quint8(8)); // 1 + 3 + 4 bytes moved
        QCOMPARE(CallThrough(code.Code(), 3, 4), -7);
        QCOMPARE(CallThrough(trampoline, 3, 4), 7);
        QVERIFY(RemoveCodeHook(trampoline));
        QCOMPARE(code.Bytes(16), before);
    }

    // Distances in these entries count from the end of the instruction: the call ends at 5 and 5 +
    // 0x3b = 0x40, the load ends at 6 and 6 + 0x7a = 0x80, the je ends at 4 and leads to 10. Once
    // moved, they start from another address and must be adjusted to reach the same places.
    void relocatedCodeReachesTheSameAddresses_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("dataAt");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("expected");
        // call +0x3b (to offset 0x40: mov eax, 42; ret); ret
        QTest::newRow("call first") << Hex("e83b000000c3") + QByteArray(0x40 - 6, char(0xCC)) + Hex("b82a000000c3")
                                    << -1 << 0 << 42;
        // mov eax, [rip+0x7a] (the cell at 0x80); ret
        QTest::newRow("rip-relative load") << Hex("8b057a000000c3") << 0x80 << 0 << 77;
        // test edi, edi; je +6; mov eax, 1; ret; mov eax, 2; ret
        QTest::newRow("short jcc taken") << Hex("85ff7406b801000000c3b802000000c3") << -1 << 0 << 2;
        QTest::newRow("short jcc not taken") << Hex("85ff7406b801000000c3b802000000c3") << -1 << 5 << 1;
    }
    void relocatedCodeReachesTheSameAddresses() {
        QFETCH(QByteArray, code);
        QFETCH(int, dataAt);
        QFETCH(int, a);
        QFETCH(int, expected);
        TCodePage page(code, dataAt, 77);
        QVERIFY(page.Code());
        // Run before hooking to show that the hand-made bytes work, so a later mismatch points to
        // the relocation.
        QCOMPARE(CallThrough(page.Code(), a, 0), expected);
        void* trampoline = nullptr;
        QVERIFY(InstallCodeHook(page.Code(), reinterpret_cast<void*>(&ConstReplacement), trampoline));
        QCOMPARE(CallThrough(page.Code(), a, 0), -7);
        QCOMPARE(CallThrough(trampoline, a, 0), expected);
        QVERIFY(RemoveCodeHook(trampoline));
        QCOMPARE(CallThrough(page.Code(), a, 0), expected);
    }

    void unmovableEntriesAreRefusedUnchanged_data() {
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("ret first") << Hex("c3");
        QTest::newRow("ends before 5 bytes") << Hex("31c0c3");
        // The je at offset 2 ends at 4 and jumps back by 3 to offset 1, which lies among the 5
        // bytes that the entry jump would overwrite.
        QTest::newRow("branch into the moved bytes") << Hex("909074fd909090c3");
        QTest::newRow("undecodable") << Hex("06909090909090");
    }
    void unmovableEntriesAreRefusedUnchanged() {
        QFETCH(QByteArray, code);
        TCodePage page(code);
        QVERIFY(page.Code());
        const QByteArray before = page.Bytes(16);
        // Starts as a non-null value so that the failed install can be seen to clear it.
        void* trampoline = reinterpret_cast<void*>(1);
        QVERIFY(!InstallCodeHook(page.Code(), reinterpret_cast<void*>(&ConstReplacement), trampoline));
        QCOMPARE(trampoline, nullptr);
        QCOMPARE(page.Bytes(16), before);
    }

    void importJumpIsFollowedAndLeftAlone() {
        // jmp [rip+0] followed by the address of HookTarget, as a PLT stub jumps through its cell.
        QByteArray stub = Hex("ff2500000000");
        const auto real = reinterpret_cast<quintptr>(&HookTarget);
        stub.append(reinterpret_cast<const char*>(&real), 8);
        TCodePage page(stub);
        QVERIFY(page.Code());
        // The jump is 6 bytes long with a distance of 0, so its cell directly follows it. A
        // function that does not begin with such a jump is returned as it is.
        QCOMPARE(GetActualAddress(page.Code()), reinterpret_cast<void*>(&HookTarget));
        QCOMPARE(GetActualAddress(reinterpret_cast<void*>(&HookTarget)), reinterpret_cast<void*>(&HookTarget));
        void* trampoline = nullptr;
        QVERIFY(InstallCodeHook(page.Code(), reinterpret_cast<void*>(&ConstReplacement), trampoline));
        // The hook goes into the function behind the stub, and the stub's 14 bytes stay the same.
        QCOMPARE(page.Bytes(14), stub);
        QCOMPARE(CallThrough(reinterpret_cast<void*>(&HookTarget), 1, 1), -7);
        QVERIFY(RemoveCodeHook(trampoline));
        QCOMPARE(CallThrough(reinterpret_cast<void*>(&HookTarget), 1, 1), 5);
    }

    void missingAddressesFail() {
        void* trampoline = nullptr;
        QVERIFY(!InstallCodeHook(nullptr, reinterpret_cast<void*>(&ConstReplacement), trampoline));
        QVERIFY(!InstallCodeHook(reinterpret_cast<void*>(&HookTarget), nullptr, trampoline));
        // Both failed installs left the handle null, and removing a null handle just reports
        // false.
        QVERIFY(!RemoveCodeHook(trampoline));
    }

    void virtualMethodSlotIsReplacedAndPutBack() {
        TShape* const shape = NewSquare();
        // Reloaded for each call, so the compiler cannot carry over what it knows about the
        // object.
        TShape* volatile seen = shape;
        // The object's first word points to its class's table, which every TSquare shares; that is
        // why the test puts the entry back.
        void** vtable = *reinterpret_cast<void***>(shape);
        const int slot = SlotOf(&TShape::Corners);
        QVERIFY(slot >= 0);
        void* original = vtable[slot];
        // The method number counts from 1, hence slot + 1. The third argument is the entry
        // expected there now.
        QVERIFY(ReplaceVirtualMethod(vtable, slot + 1, original, reinterpret_cast<void*>(&FakeCorners)));
        QCOMPARE(vtable[slot], reinterpret_cast<void*>(&FakeCorners));
        QCOMPARE(seen->Corners(), 99);
        QCOMPARE(seen->Sides(), 4);
        QCOMPARE(LumoCodeMemory::Protection(vtable) & PROT_WRITE, 0);
        // The slot holds FakeCorners by now, so naming HookTarget as the current entry is refused
        // and nothing is written.
        QVERIFY(!ReplaceVirtualMethod(vtable, slot + 1, reinterpret_cast<void*>(&HookTarget), original));
        QVERIFY(ReplaceVirtualMethod(vtable, slot + 1, reinterpret_cast<void*>(&FakeCorners), original));
        QCOMPARE(seen->Corners(), 5);
        delete shape;
    }
};

// Runs without an application object, as none of these tests needs an event loop.
QTEST_APPLESS_MAIN(TestLumoHookUtils)
#include "tst_LumoHookUtils.moc"
