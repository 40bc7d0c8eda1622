/*
 * Checks two building blocks of the engine header: the CBasePtr holder, which has to release its
 * object exactly once, and the packing of four colour parts into one 32-bit ColorRef.
 * CountedObject writes each release into a map owned by the running test, so the count can still
 * be read after the object is gone. The holder test looks at that map twice, right after the step
 * and again once the holders have left scope. Functions ending in _data fill the rows, and Qt Test
 * runs the matching function once for each row.
 */
#include "engine/ScreenCast.h"

#include <QtTest>

#include <map>

namespace {

// An engine object that counts how often it was released, by name.
class CountedObject {
public:
    CountedObject(std::map<char, int>& releases, char name)
        : m_releases(releases)
        , m_name(name)
    {
    }
    void release()
    {
        // The count must come before the delete, because both the map reference and the name are
        // members of the object being destroyed.
        ++m_releases[m_name];
        delete this;
    }

private:
    // Private, so release() is the only way to end an object: a holder that used plain delete
    // would not compile, nor would an object on the stack.
    ~CountedObject() = default;

    // The map has to outlive the object, which is why the tests declare it outside the block that
    // holds the holders.
    std::map<char, int>& m_releases;
    char m_name;
};

using Holder = CBasePtr<CountedObject>;

Holder makeHolder(std::map<char, int>& releases, char name)
{
    return Holder(new CountedObject(releases, name));
}

enum class Step {
    Nothing,
    Reset,
    ResetTwice,
    ResetToSame,
    AssignNull,
    MoveAssignOther,
    MoveAssignSelf,
    MoveConstruct,
    ResetToOther,
};

} // namespace

// Lets a Step travel through QVariant, which addColumn and QFETCH need; the macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)

class TestEngineTypes : public QObject {
    Q_OBJECT

private slots:
    // Holder "a" holds object 'a'; a step runs; then every holder goes out of scope.
    // Each object must be released exactly once, and at the right moment.
    void holderReleasesEachObjectOnce_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("aReleasedByStep");
        QTest::addColumn<bool>("aHeldAfterStep");

        QTest::newRow("destruction") << Step::Nothing << 0 << true;
        QTest::newRow("reset") << Step::Reset << 1 << false;
        QTest::newRow("reset twice") << Step::ResetTwice << 1 << false;
        // Releasing here would leave the holder with a dangling pointer, so the expected count is
        // 0 and the object stays held.
        QTest::newRow("reset to the held object") << Step::ResetToSame << 0 << true;
        QTest::newRow("assign null") << Step::AssignNull << 1 << false;
        QTest::newRow("move-assign another holder") << Step::MoveAssignOther << 1 << false;
        QTest::newRow("move-assign itself") << Step::MoveAssignSelf << 0 << true;
        // Ownership only changes hands: nothing is released by the step, yet "a" no longer holds
        // the object.
        QTest::newRow("move-construct") << Step::MoveConstruct << 0 << false;
        QTest::newRow("reset to another object") << Step::ResetToOther << 1 << false;
    }

    void holderReleasesEachObjectOnce()
    {
        QFETCH(Step, step);
        QFETCH(int, aReleasedByStep);
        QFETCH(bool, aHeldAfterStep);

        std::map<char, int> releases;
        {
            Holder a = makeHolder(releases, 'a');
            CountedObject* const objectA = a.get();
            Holder other;
            switch (step) {
            case Step::Nothing:
                break;
            case Step::Reset:
                a.reset();
                break;
            case Step::ResetTwice:
                a.reset();
                a.reset();
                break;
            case Step::ResetToSame:
                a.reset(objectA);
                break;
            case Step::AssignNull:
                a = nullptr;
                break;
            case Step::MoveAssignOther:
                other = makeHolder(releases, 'b');
                a = std::move(other);
                // If the source kept its pointer, both holders would release 'b' when the block
                // ends.
                QVERIFY(other.isNull());
                QCOMPARE(releases['b'], 0);
                break;
            case Step::MoveAssignSelf: {
                Holder& alias = a;
                a = std::move(alias);
                break;
            }
            case Step::MoveConstruct:
                // The object passes through a temporary holder, whose destruction at the end of
                // the statement must not release it.
                other = Holder(std::move(a));
                QCOMPARE(other.get(), objectA);
                break;
            case Step::ResetToOther:
                // The new object is built while 'a' is still alive, so the two cannot share an
                // address and the comparison below is reliable.
                a.reset(new CountedObject(releases, 'b'));
                break;
            }
            QCOMPARE(releases['a'], aReleasedByStep);
            QCOMPARE(a.get() == objectA, aHeldAfterStep);
            QCOMPARE(bool(a), !a.isNull());
        }
        QCOMPARE(releases['a'], 1);
        const bool usedB = step == Step::MoveAssignOther || step == Step::ResetToOther;
        // Only two steps create a 'b'; for the others operator[] inserts a 0 for the missing key,
        // which matches.
        QCOMPARE(releases['b'], usedB ? 1 : 0);
    }

    void nullHolderReleasesNothing()
    {
        std::map<char, int> releases;
        {
            Holder empty;
            QVERIFY(empty == nullptr);
            QVERIFY(!empty);
            empty.reset();
            empty = nullptr;
            Holder moved(std::move(empty));
            QVERIFY(moved.isNull());
        }
        // A key appears in the map only through release(), so an empty map proves that no release
        // took place.
        QVERIFY(releases.empty());
    }

    void holderReturnedFromAFactoryIsReleasedOnlyByItsLastOwner()
    {
        std::map<char, int> releases;
        {
            Holder held = makeHolder(releases, 'a');
            QVERIFY(held != nullptr);
            QCOMPARE(releases['a'], 0);
        }
        QCOMPARE(releases['a'], 1);
    }

    void colorRefPacksAlphaRedGreenBlue_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<quint32>("packed");

        QTest::newRow("record-box orange") << 0xff << 0xde << 0x62 << 0x1e << 0xFFDE621Eu;
        QTest::newRow("opaque white") << 0xff << 0xff << 0xff << 0xff << 0xFFFFFFFFu;
        QTest::newRow("transparent black") << 0 << 0 << 0 << 0 << 0u;
        QTest::newRow("each byte its own place") << 1 << 2 << 3 << 4 << 0x01020304u;
        QTest::newRow("fill alpha 100") << 100 << 0x10 << 0x20 << 0x30 << 0x64102030u;
        // Each part is cut to its low eight bits: 0x1ff gives ff, 0x100 gives 00, -1 gives ff and
        // 0x2ab gives ab, hence FF00FFAB. No part may spill into its neighbour.
        QTest::newRow("overflowing parts keep their byte") << 0x1ff << 0x100 << -1 << 0x2ab << 0xFF00FFABu;
    }

    void colorRefPacksAlphaRedGreenBlue()
    {
        QFETCH(int, alpha);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(quint32, packed);

        const ColorRef color = MakeColorRef(alpha, red, green, blue);
        QCOMPARE(color, packed);
        QCOMPARE(ColorRefAlpha(color), alpha & 0xff);
        QCOMPARE(ColorRefRed(color), red & 0xff);
        QCOMPARE(ColorRefGreen(color), green & 0xff);
        QCOMPARE(ColorRefBlue(color), blue & 0xff);
    }
};

QTEST_GUILESS_MAIN(TestEngineTypes)
#include "tst_enginetypes.moc"
