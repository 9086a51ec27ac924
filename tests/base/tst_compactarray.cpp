/*
 * Tests TCompactArray, which must be only one pointer wide. The tests cover growth, copies,
 * insertion, removal and comparison, and read the contents back through begin and end.
 */
#include "base/uCompactArray.h"

#include <QTest>

#include <vector>

namespace {

std::vector<int> Items(const TCompactArray<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}

} // namespace

class TstCompactArray : public QObject {
    Q_OBJECT

private slots:
    void onePointerWide() { QCOMPARE(sizeof(TCompactArray<void*>), sizeof(void*)); }

    // Growth reallocates: an element of the array itself must survive being appended or
    // assigned back, and copies must not share storage.
    void valuesSurviveGrowthAndCopies()
    {
        TCompactArray<int> a;
        QVERIFY(a.empty() && a.begin() == a.end());
        for (int i = 0; i < 4; ++i)
            a.push_back(i);
        QCOMPARE(a.capacity(), std::size_t(4));
        a.push_back(a[0]); // the fifth element forces a new block
        // a[1] refers into the array that resize may reallocate, yet the fill value must still
        // come out as 1.
        a.resize(7, a[1]);
        QCOMPARE(Items(a), std::vector<int>({ 0, 1, 2, 3, 0, 1, 1 }));
        TCompactArray<int> b = a;
        b[0] = 9;
        QCOMPARE(a[0], 0);
        // Assigns from a range inside the array itself; only elements 2 and 3 remain.
        a.assign(a.begin() + 2, a.begin() + 4);
        QCOMPARE(Items(a), std::vector<int>({ 2, 3 }));
        a = std::move(b);
        QCOMPARE(a.size(), std::size_t(7));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, a.at(7));
    }

    void insertAndErase()
    {
        TCompactArray<int> a { 1, 2, 3, 2, 5 };
        a.insert(a.begin() + 1, 7);
        QCOMPARE(Items(a), std::vector<int>({ 1, 7, 2, 3, 2, 5 }));
        // The free erase removes every element equal to 2 and returns how many it removed.
        QCOMPARE(erase(a, 2), std::size_t(2));
        QCOMPARE(Items(a), std::vector<int>({ 1, 7, 3, 5 }));
        // The range erase returns an iterator to the first element after the removed ones, here 3.
        QCOMPARE(*a.erase(a.begin(), a.begin() + 2), 3);
        QCOMPARE(Items(a), std::vector<int>({ 3, 5 }));
        QVERIFY(a == (TCompactArray<int> { 3, 5 }));
        QVERIFY(!(a == (TCompactArray<int> { 3 })));
        a.clear();
        QVERIFY(a.empty());
    }
};

QTEST_GUILESS_MAIN(TstCompactArray)
#include "tst_compactarray.moc"
