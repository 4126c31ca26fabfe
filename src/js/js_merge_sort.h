// A stable natural merge sort: runs already in the input (rising, or
// strictly falling and then reversed in place) are found, short ones
// extended by binary insertion, and merged pairwise with galloping when one
// side keeps winning. Ordered, reversed, rising-then-falling, sawtooth and
// all-equal input cost about one comparison per element, and no input more
// than about n log2 n. compare(x, y) answers below zero when x goes first;
// a comparator that answers inconsistently leaves the order unspecified,
// but every element is kept exactly once and no index leaves the vector.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename T, typename Compare>
class MergeSort {
public:
    /// Sorts *items; *temp is scratch (its capacity is kept for the next sort).
    MergeSort(std::vector<T>* items, std::vector<T>* temp, Compare compare) : a_(*items), temp_(*temp), compare_(compare) {}

    void Run()
    {
        int64_t remaining = static_cast<int64_t>(a_.size());
        if (remaining < 2)
            return;
        const int64_t minRun = MinRunLength(remaining);
        int64_t low = 0;
        while (remaining != 0) {
            int64_t run = CountAndMakeRun(low, low + remaining);
            if (run < minRun) {
                int64_t forced = std::min(minRun, remaining);
                BinaryInsertionSort(low, low + run, low + forced);
                run = forced;
            }
            runs_.push_back({low, run});
            MergeCollapse();
            low += run;
            remaining -= run;
        }
        while (runs_.size() > 1) {
            size_t n = runs_.size() - 2;
            if (n > 0 && runs_[n - 1].length < runs_[n + 1].length)
                --n;
            MergeAt(n);
        }
    }

private:
    struct Span {
        int64_t base;
        int64_t length;
    };

    // Galloping starts after this many wins in a row, and adapts.
    static constexpr int64_t kMinGallop = 7;

    std::vector<T>& a_;
    std::vector<T>& temp_;
    Compare compare_;
    std::vector<Span> runs_;
    int64_t minGallop_ = kMinGallop;

    // Runs shorter than this are extended: n / minRun is a power of two or
    // just below one, so the merges stay balanced.
    static int64_t MinRunLength(int64_t n)
    {
        int64_t r = 0;
        while (n >= 64) {
            r |= n & 1;
            n >>= 1;
        }
        return n + r;
    }

    // The length of the run starting at low (high excludes); a strictly
    // falling run is reversed, so equal elements keep their order.
    int64_t CountAndMakeRun(int64_t low, int64_t high)
    {
        if (low + 1 == high)
            return 1;
        int64_t length = 2;
        const bool falling = compare_(a_[low + 1], a_[low]) < 0;
        for (int64_t i = low + 2; i < high; ++i) {
            int order = compare_(a_[i], a_[i - 1]);
            if (falling ? order >= 0 : order < 0)
                break;
            ++length;
        }
        if (falling)
            std::reverse(a_.begin() + low, a_.begin() + low + length);
        return length;
    }

    // Sorts [low, high) of which [low, start) is sorted already.
    void BinaryInsertionSort(int64_t low, int64_t start, int64_t high)
    {
        for (; start < high; ++start) {
            T pivot = a_[start];
            int64_t left = low, right = start;
            while (left < right) {
                int64_t mid = left + ((right - left) >> 1);
                if (compare_(pivot, a_[mid]) < 0)
                    right = mid;
                else
                    left = mid + 1;
            }
            std::move_backward(a_.begin() + left, a_.begin() + start, a_.begin() + start + 1);
            a_[left] = pivot;
        }
    }

    bool InvariantHolds(size_t n) const
    {
        return n < 2 || runs_[n - 2].length > runs_[n - 1].length + runs_[n].length;
    }

    // Merges the runs on the stack until each is longer than the two above
    // it together (and than the one above it).
    void MergeCollapse()
    {
        while (runs_.size() > 1) {
            size_t n = runs_.size() - 2;
            if (!InvariantHolds(n + 1) || !InvariantHolds(n)) {
                if (runs_[n - 1].length < runs_[n + 1].length)
                    --n;
                MergeAt(n);
            } else if (runs_[n].length <= runs_[n + 1].length) {
                MergeAt(n);
            } else {
                break;
            }
        }
    }

    void MergeAt(size_t i)
    {
        int64_t baseA = runs_[i].base, lengthA = runs_[i].length;
        int64_t baseB = runs_[i + 1].base, lengthB = runs_[i + 1].length;
        runs_[i].length = lengthA + lengthB;
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        // Elements of A before B's first and of B after A's last stay put.
        int64_t k = GallopRight(a_[baseB], a_.data(), baseA, lengthA, 0);
        baseA += k;
        lengthA -= k;
        if (lengthA == 0)
            return;
        lengthB = GallopLeft(a_[baseA + lengthA - 1], a_.data(), baseB, lengthB, lengthB - 1);
        if (lengthB == 0)
            return;
        if (lengthA <= lengthB)
            MergeLow(baseA, lengthA, baseB, lengthB);
        else
            MergeHigh(baseA, lengthA, baseB, lengthB);
    }

    // The place of key in the sorted [base, base + length): before every
    // element not below it. Searched outward from hint, then by halves.
    int64_t GallopLeft(const T key, const T* array, int64_t base, int64_t length, int64_t hint)
    {
        int64_t lastOfs = 0, offset = 1;
        if (compare_(array[base + hint], key) < 0) {
            const int64_t maxOfs = length - hint;
            while (offset < maxOfs && compare_(array[base + hint + offset], key) < 0) {
                lastOfs = offset;
                offset = (offset << 1) + 1;
            }
            offset = std::min(offset, maxOfs);
            lastOfs += hint;
            offset += hint;
        } else {
            const int64_t maxOfs = hint + 1;
            while (offset < maxOfs && compare_(array[base + hint - offset], key) >= 0) {
                lastOfs = offset;
                offset = (offset << 1) + 1;
            }
            offset = std::min(offset, maxOfs);
            int64_t tmp = lastOfs;
            lastOfs = hint - offset;
            offset = hint - tmp;
        }
        for (++lastOfs; lastOfs < offset;) {
            int64_t m = lastOfs + ((offset - lastOfs) >> 1);
            if (compare_(array[base + m], key) < 0)
                lastOfs = m + 1;
            else
                offset = m;
        }
        return offset;
    }

    // The place of key after every element not above it.
    int64_t GallopRight(const T key, const T* array, int64_t base, int64_t length, int64_t hint)
    {
        int64_t lastOfs = 0, offset = 1;
        if (compare_(key, array[base + hint]) < 0) {
            const int64_t maxOfs = hint + 1;
            while (offset < maxOfs && compare_(key, array[base + hint - offset]) < 0) {
                lastOfs = offset;
                offset = (offset << 1) + 1;
            }
            offset = std::min(offset, maxOfs);
            int64_t tmp = lastOfs;
            lastOfs = hint - offset;
            offset = hint - tmp;
        } else {
            const int64_t maxOfs = length - hint;
            while (offset < maxOfs && compare_(key, array[base + hint + offset]) >= 0) {
                lastOfs = offset;
                offset = (offset << 1) + 1;
            }
            offset = std::min(offset, maxOfs);
            lastOfs += hint;
            offset += hint;
        }
        for (++lastOfs; lastOfs < offset;) {
            int64_t m = lastOfs + ((offset - lastOfs) >> 1);
            if (compare_(key, array[base + m]) < 0)
                offset = m;
            else
                lastOfs = m + 1;
        }
        return offset;
    }

    // Merges A and B (adjacent, A first, lengthA <= lengthB) from the left,
    // with A copied aside.
    void MergeLow(int64_t baseA, int64_t lengthA, int64_t baseB, int64_t lengthB)
    {
        temp_.assign(a_.begin() + baseA, a_.begin() + baseA + lengthA);
        int64_t dest = baseA, cursorTemp = 0, cursorB = baseB;
        a_[dest++] = a_[cursorB++];
        if (MergeLowLoop(&dest, &cursorTemp, &cursorB, &lengthA, &lengthB)) {
            // the last element of A belongs after the rest of B
            std::copy(a_.begin() + cursorB, a_.begin() + cursorB + lengthB, a_.begin() + dest);
            a_[dest + lengthB] = temp_[cursorTemp];
        } else {
            std::copy(temp_.begin() + cursorTemp, temp_.begin() + cursorTemp + lengthA, a_.begin() + dest);
        }
    }

    // True when one element of A is left (B's rest goes before it), false
    // when B is used up (A's rest, possibly none, is copied back).
    bool MergeLowLoop(int64_t* dest, int64_t* cursorTemp, int64_t* cursorB, int64_t* lengthA, int64_t* lengthB)
    {
        if (--*lengthB == 0)
            return false;
        if (*lengthA == 1)
            return true;
        int64_t minGallop = minGallop_;
        while (true) {
            int64_t winsA = 0, winsB = 0;
            // one at a time until a side keeps winning
            while (true) {
                if (compare_(a_[*cursorB], temp_[*cursorTemp]) < 0) {
                    a_[(*dest)++] = a_[(*cursorB)++];
                    ++winsB;
                    winsA = 0;
                    if (--*lengthB == 0)
                        return false;
                    if (winsB >= minGallop)
                        break;
                } else {
                    a_[(*dest)++] = temp_[(*cursorTemp)++];
                    ++winsA;
                    winsB = 0;
                    if (--*lengthA == 1)
                        return true;
                    if (winsA >= minGallop)
                        break;
                }
            }
            // galloping: whole stretches at a time while they stay long
            ++minGallop;
            for (bool first = true; first || winsA >= kMinGallop || winsB >= kMinGallop; first = false) {
                minGallop = std::max<int64_t>(1, minGallop - 1);
                minGallop_ = minGallop;
                winsA = GallopRight(a_[*cursorB], temp_.data(), *cursorTemp, *lengthA, 0);
                if (winsA > 0) {
                    std::copy(temp_.begin() + *cursorTemp, temp_.begin() + *cursorTemp + winsA, a_.begin() + *dest);
                    *dest += winsA;
                    *cursorTemp += winsA;
                    *lengthA -= winsA;
                    if (*lengthA == 1)
                        return true;
                    if (*lengthA == 0)
                        return false;  // only an inconsistent comparator gets here
                }
                a_[(*dest)++] = a_[(*cursorB)++];
                if (--*lengthB == 0)
                    return false;
                winsB = GallopLeft(temp_[*cursorTemp], a_.data(), *cursorB, *lengthB, 0);
                if (winsB > 0) {
                    std::copy(a_.begin() + *cursorB, a_.begin() + *cursorB + winsB, a_.begin() + *dest);
                    *dest += winsB;
                    *cursorB += winsB;
                    *lengthB -= winsB;
                    if (*lengthB == 0)
                        return false;
                }
                a_[(*dest)++] = temp_[(*cursorTemp)++];
                if (--*lengthA == 1)
                    return true;
            }
            ++minGallop;  // leaving the galloping mode costs
            minGallop_ = minGallop;
        }
    }

    // Merges A and B (lengthA > lengthB) from the right, with B copied aside.
    void MergeHigh(int64_t baseA, int64_t lengthA, int64_t baseB, int64_t lengthB)
    {
        temp_.assign(a_.begin() + baseB, a_.begin() + baseB + lengthB);
        int64_t dest = baseB + lengthB - 1, cursorTemp = lengthB - 1, cursorA = baseA + lengthA - 1;
        a_[dest--] = a_[cursorA--];
        if (MergeHighLoop(baseA, &dest, &cursorTemp, &cursorA, &lengthA, &lengthB)) {
            // the first element of B belongs before the rest of A
            dest -= lengthA;
            cursorA -= lengthA;
            std::copy_backward(a_.begin() + cursorA + 1, a_.begin() + cursorA + 1 + lengthA, a_.begin() + dest + 1 + lengthA);
            a_[dest] = temp_[cursorTemp];
        } else if (lengthB > 0) {
            std::copy(temp_.begin(), temp_.begin() + lengthB, a_.begin() + dest - (lengthB - 1));
        }
    }

    // True when one element of B is left (A's rest goes after it), false
    // when A is used up (B's rest, possibly none, is copied back).
    bool MergeHighLoop(int64_t baseA, int64_t* dest, int64_t* cursorTemp, int64_t* cursorA, int64_t* lengthA,
                       int64_t* lengthB)
    {
        if (--*lengthA == 0)
            return false;
        if (*lengthB == 1)
            return true;
        int64_t minGallop = minGallop_;
        while (true) {
            int64_t winsA = 0, winsB = 0;
            while (true) {
                if (compare_(temp_[*cursorTemp], a_[*cursorA]) < 0) {
                    a_[(*dest)--] = a_[(*cursorA)--];
                    ++winsA;
                    winsB = 0;
                    if (--*lengthA == 0)
                        return false;
                    if (winsA >= minGallop)
                        break;
                } else {
                    a_[(*dest)--] = temp_[(*cursorTemp)--];
                    ++winsB;
                    winsA = 0;
                    if (--*lengthB == 1)
                        return true;
                    if (winsB >= minGallop)
                        break;
                }
            }
            ++minGallop;
            for (bool first = true; first || winsA >= kMinGallop || winsB >= kMinGallop; first = false) {
                minGallop = std::max<int64_t>(1, minGallop - 1);
                minGallop_ = minGallop;
                winsA = *lengthA - GallopRight(temp_[*cursorTemp], a_.data(), baseA, *lengthA, *lengthA - 1);
                if (winsA > 0) {
                    *dest -= winsA;
                    *cursorA -= winsA;
                    std::copy_backward(a_.begin() + *cursorA + 1, a_.begin() + *cursorA + 1 + winsA,
                                       a_.begin() + *dest + 1 + winsA);
                    *lengthA -= winsA;
                    if (*lengthA == 0)
                        return false;
                }
                a_[(*dest)--] = temp_[(*cursorTemp)--];
                if (--*lengthB == 1)
                    return true;
                winsB = *lengthB - GallopLeft(a_[*cursorA], temp_.data(), 0, *lengthB, *lengthB - 1);
                if (winsB > 0) {
                    *dest -= winsB;
                    *cursorTemp -= winsB;
                    std::copy(temp_.begin() + *cursorTemp + 1, temp_.begin() + *cursorTemp + 1 + winsB, a_.begin() + *dest + 1);
                    *lengthB -= winsB;
                    if (*lengthB == 1)
                        return true;
                    if (*lengthB == 0)
                        return false;  // only an inconsistent comparator gets here
                }
                a_[(*dest)--] = a_[(*cursorA)--];
                if (--*lengthA == 0)
                    return false;
            }
            ++minGallop;
            minGallop_ = minGallop;
        }
    }
};
