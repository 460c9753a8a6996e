// The three-way merge of keyed texts that a save uses when a file changed on disk meanwhile.
#include "core/KeyedMerge.h"

#include <QTest>

// Registering both types lets QTest::addColumn and QFETCH carry them through the data rows below;
// QCOMPARE on them then relies on their equality operators.
Q_DECLARE_METATYPE(KeyedValues)
Q_DECLARE_METATYPE(QList<KeyConflict>)

namespace {

// "key=value;key=value" (a key without '=' has an empty value); "" is no keys at all.
KeyedValues keyed(const QString& text)
{
    KeyedValues values;
    // SkipEmptyParts makes "" parse to no pairs at all and drops a stray ';', such as a trailing
    // one.
    for (const QString& pair : text.split(';', Qt::SkipEmptyParts)) {
        // indexOf gives -1 when there is no '='; left(-1) then returns the whole pair as the key,
        // so "b" parses to key "b" with an empty value, the same as "b=". For "a=1", equals is 1,
        // the key is "a" and mid(2) is "1".
        const qsizetype equals = pair.indexOf('=');
        values.append({pair.left(equals), equals < 0 ? QString("") : pair.mid(equals + 1)});
    }
    return values;
}

} // namespace

class TestKeyedMerge : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the three versions as keyed texts, the expected merged text and the
    // conflicts. A conflict reads {key, mine, theirs}, with a null QString for a side that removed
    // the key. Wherever there is a conflict, the merged text keeps mine's value.
    void merge_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<QList<KeyConflict>>("conflicts");
        const QList<KeyConflict> none;

        QTest::newRow("nothing changed") << "a=1;b=2"
                                         << "a=1;b=2"
                                         << "a=1;b=2"
                                         << "a=1;b=2" << none;
        QTest::newRow("only mine changed") << "a=1;b=2"
                                           << "a=9;b=2"
                                           << "a=1;b=2"
                                           << "a=9;b=2" << none;
        QTest::newRow("only theirs changed") << "a=1;b=2"
                                             << "a=1;b=2"
                                             << "a=1;b=8"
                                             << "a=1;b=8" << none;
        QTest::newRow("different keys changed") << "a=1;b=2"
                                                << "a=9;b=2"
                                                << "a=1;b=8"
                                                << "a=9;b=8" << none;
        QTest::newRow("same key, same value") << "a=1"
                                              << "a=5"
                                              << "a=5"
                                              << "a=5" << none;
        QTest::newRow("same key, different values") << "a=1;b=2"
                                                    << "a=5;b=2"
                                                    << "a=6;b=2"
                                                    << "a=5;b=2" << QList<KeyConflict>{{"a", "5", "6"}};
        QTest::newRow("theirs added a key") << "a=1"
                                            << "a=1"
                                            << "a=1;gw=x"
                                            << "a=1;gw=x" << none;
        // Order counts, since the merged list is compared as a whole: theirs' keys come first in
        // theirs' order, and a key that only mine added is appended after them.
        QTest::newRow("mine added a key, after theirs") << "a=1"
                                                        << "new=3;a=1"
                                                        << "a=1;b=2"
                                                        << "a=1;b=2;new=3" << none;
        QTest::newRow("theirs removed an unchanged key") << "a=1;b=2"
                                                         << "a=1;b=2"
                                                         << "a=1"
                                                         << "a=1" << none;
        QTest::newRow("mine removed an unchanged key") << "a=1;b=2"
                                                       << "a=1"
                                                       << "a=1;b=2"
                                                       << "a=1" << none;
        QTest::newRow("both removed it") << "a=1;b=2"
                                         << "a=1"
                                         << "a=1"
                                         << "a=1" << none;
        QTest::newRow("theirs removed what mine changed")
            << "a=1;b=2"
            << "a=1;b=7"
            << "a=1"
            << "a=1;b=7" << QList<KeyConflict>{{"b", "7", QString()}};
        QTest::newRow("mine removed what theirs changed")
            << "a=1;b=2"
            << "a=1"
            << "a=1;b=8"
            << "a=1" << QList<KeyConflict>{{"b", QString(), "8"}};
        // With an empty base, both sides added "a"; differing values are a conflict, just like a
        // change on both sides.
        QTest::newRow("both added a key differently") << ""
                                                      << "a=1"
                                                      << "a=2"
                                                      << "a=1" << QList<KeyConflict>{{"a", "1", "2"}};
        // An empty value is a value: setting one is a change, not a removal.
        QTest::newRow("empty value is not absent") << "a=1"
                                                   << "a=1;b"
                                                   << "a=1"
                                                   << "a=1;b=" << none;
        // Keys match whatever their case: theirs only recased the unchanged key, and mine changed
        // its value from 1 to 2, so the result has theirs' spelling with mine's value.
        QTest::newRow("keys without regard to case") << "Key=1"
                                                     << "key=2"
                                                     << "KEY=1"
                                                     << "KEY=2" << none;
    }
    void merge()
    {
        QFETCH(QString, base);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(QString, merged);
        QFETCH(QList<KeyConflict>, conflicts);
        const KeyedMergeResult result = MergeKeyed(keyed(base), keyed(mine), keyed(theirs));
        QCOMPARE(result.merged, keyed(merged));
        QCOMPARE(result.conflicts, conflicts);
    }

    void resolve_data()
    {
        // One flag per conflict, in the order of result.conflicts: true keeps mine's side, false
        // takes theirs.
        QTest::addColumn<QList<bool>>("keepMine");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("keep mine everywhere") << QList<bool>{true, true, true} << "a=5;c=7";
        QTest::newRow("take theirs everywhere") << QList<bool>{false, false, false} << "a=6;b=8";
        // The third conflict is c, so c keeps mine's 7 while a and b take theirs. b is absent from
        // the merged list because mine removed it, so it comes back after the existing keys.
        QTest::newRow("per key") << QList<bool>{false, false, true} << "a=6;c=7;b=8";
    }
    void resolve()
    {
        QFETCH(QList<bool>, keepMine);
        QFETCH(QString, resolved);
        // a: both changed; b: mine removed, theirs changed; c: mine changed, theirs removed.
        const KeyedMergeResult result = MergeKeyed(keyed("a=1;b=2;c=3"), keyed("a=5;c=7"), keyed("a=6;b=8"));
        // Three conflicts are checked first so that each row's three flags line up with them.
        QCOMPARE(result.conflicts.size(), 3);
        QCOMPARE(Resolve(result, keepMine), keyed(resolved));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestKeyedMerge)
#include "tst_keyedmerge.moc"
