/*
 * Holds one pointer, null until something is stored, to a block from malloc: a header with size
 * and capacity, aligned so the values after it are aligned, then the values. Growth goes through
 * Reallocate, which resizes the block with realloc, so the values must be trivially copyable.
 * Copies and assign build a separate block and swap it in, and moves hand the pointer over.
 * Removing values only lowers Size; the capacity is kept until destruction.
 */
#pragma once
// A growable array of trivially copyable values that takes one pointer's room in its owner.
// Size and capacity live in the heap block in front of the values, so an empty array costs
// eight bytes and no allocation. Tens of thousands of systems each hold several small lists,
// most of them empty: a std::vector would cost 24 bytes for each.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

template <class T> class TCompactArray {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using size_type = std::size_t;

    TCompactArray() = default;
    TCompactArray(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    TCompactArray(const TCompactArray& other) { assign(other.begin(), other.end()); }
    // The source is left null, which is empty with no block.
    TCompactArray(TCompactArray&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
    {
    }
    ~TCompactArray() { std::free(m_block); }

    TCompactArray& operator=(const TCompactArray& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    TCompactArray& operator=(TCompactArray&& other) noexcept
    {
        // The swap hands other the old block, which other's destructor frees.
        std::swap(m_block, other.m_block);
        return *this;
    }
    TCompactArray& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    std::size_t size() const { return m_block ? m_block->Size : 0; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return m_block ? m_block->Capacity : 0; }

    T* data() { return m_block ? m_block->Items() : nullptr; }
    const T* data() const { return m_block ? m_block->Items() : nullptr; }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }

    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    const T& at(std::size_t i) const
    {
        if (i >= size())
            throw std::out_of_range("TCompactArray::at");
        return data()[i];
    }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size() - 1]; }
    const T& back() const { return data()[size() - 1]; }

    void reserve(std::size_t capacity)
    {
        if (capacity > this->capacity())
            Reallocate(capacity);
    }
    void push_back(const T& value)
    {
        const T copy = value; // value may live in this array
        // Capacity doubles from a start of 4: 4, 8, 16 and so on.
        if (size() == capacity())
            Reallocate(std::max<std::size_t>(4, capacity() * 2));
        data()[m_block->Size++] = copy;
    }
    void pop_back() { --m_block->Size; }
    void clear()
    {
        if (m_block)
            m_block->Size = 0;
    }
    void resize(std::size_t count, const T& value = T())
    {
        const T copy = value;
        reserve(count);
        // With count 0 and no block, reserve allocated nothing and there is no Size to set.
        // Shrinking only lowers Size and keeps the capacity.
        if (count == 0 && !m_block)
            return;
        for (std::size_t i = size(); i < count; ++i)
            data()[i] = copy;
        m_block->Size = Count(count);
    }
    void assign(std::size_t count, const T& value)
    {
        clear();
        resize(count, value);
    }
    template <class It>
    requires(!std::is_integral_v<It>) void assign(It first, It last)
    {
        TCompactArray copy; // first and last may point into this array
        copy.reserve(std::size_t(std::distance(first, last)));
        for (; first != last; ++first)
            copy.push_back(*first);
        // The old block goes to copy and is freed when copy leaves scope; an empty range leaves a
        // null block.
        std::swap(m_block, copy.m_block);
    }
    T* insert(const T* at, const T& value)
    {
        // The index is taken before push_back, which may move the values. The value is appended
        // and rotated into place: inserting x at 1 into {a, b, c} gives {a, b, c, x}, then {a, x,
        // b, c}.
        const std::size_t index = std::size_t(at - begin());
        push_back(value);
        std::rotate(begin() + index, end() - 1, end());
        return begin() + index;
    }
    T* erase(const T* at) { return erase(at, at + 1); }
    T* erase(const T* first, const T* last)
    {
        // A mutable pointer to the same place as first.
        T* from = begin() + (first - begin());
        const std::size_t removed = std::size_t(last - first);
        if (removed == 0)
            return from;
        // memmove because the ranges overlap; copying bytes is valid since T is trivially
        // copyable.
        std::memmove(static_cast<void*>(from), last, std::size_t(end() - last) * sizeof(T));
        m_block->Size -= Count(removed);
        return from;
    }

    friend bool operator==(const TCompactArray& a, const TCompactArray& b)
    {
        // The four-iterator form also compares lengths; empty arrays have null begin and end and
        // compare equal.
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // alignas makes sizeof(Block) a multiple of max_align_t's alignment, so this + 1 is aligned
    // for any T allowed here.
    struct alignas(std::max_align_t) Block {
        unsigned Size;
        unsigned Capacity;
        T* Items() { return reinterpret_cast<T*>(this + 1); }
        const T* Items() const { return reinterpret_cast<const T*>(this + 1); }
    };

    static unsigned Count(std::size_t n)
    {
        // Size and Capacity are unsigned, so a count beyond 32 bits is treated as a failed
        // allocation.
        if (n > 0xFFFFFFFFu)
            throw std::bad_alloc();
        return unsigned(n);
    }

    void Reallocate(std::size_t capacity)
    {
        // Checked before realloc, so a request that is too large throws with the block untouched.
        const unsigned limit = Count(capacity);
        auto* block = static_cast<Block*>(std::realloc(m_block, sizeof(Block) + capacity * sizeof(T)));
        if (!block)
            throw std::bad_alloc();
        // realloc on null allocates a fresh block whose Size is unset, so it is set to 0; an
        // existing block keeps its size and values.
        if (!m_block)
            block->Size = 0;
        block->Capacity = limit;
        m_block = block;
    }

    Block* m_block = nullptr;
};

// Removes every element equal to value, as std::erase does for a vector.
template <class T, class U> std::size_t erase(TCompactArray<T>& array, const U& value)
{
    // std::remove packs the kept values at the front, and erase cuts off the tail left behind.
    T* kept = std::remove(array.begin(), array.end(), value);
    const std::size_t removed = std::size_t(array.end() - kept);
    array.erase(kept, array.end());
    return removed;
}
