/*
 * Owns one heap block of T from new[] and tracks filled slots (_size) against allocated slots
 * (_capacity). Every slot is default-constructed on allocation, so T needs a default constructor
 * and assignment, and items are placed by assignment. Growth doubles capacity, starting from 8,
 * and moves filled items into the new block. clear frees the block rather than only emptying it.
 */
#ifndef TARN_CORE_ARRAY_H
#define TARN_CORE_ARRAY_H

#include <cassert>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace TARN {
namespace Core {

// A plain dynamic array. The core library hands results out in it so that callers need not
// agree with it on a standard library container.
template <typename T> class Array
{
public:
    Array() = default;
    explicit Array(uint64_t capacity) { reserve(capacity); }
    Array(const Array &other) { *this = other; }
    // Swapping with a fresh empty array leaves other empty, with a null block.
    Array(Array &&other) noexcept { swap(other); }
    ~Array() { clear(); }

    Array &operator=(const Array &other)
    {
        if (this != &other) {
            // Freeing first means the new block has exactly other._size slots; copying an empty
            // array leaves a null block, since reserve(0) allocates nothing.
            clear();
            reserve(other._size);
            for (uint64_t i = 0; i < other._size; ++i)
                _contents[i] = other._contents[i];
            _size = other._size;
        }
        return *this;
    }

    Array &operator=(Array &&other) noexcept
    {
        if (this != &other) {
            // Freed before the swap, so other is left empty rather than holding this array's old
            // items.
            clear();
            swap(other);
        }
        return *this;
    }

    uint64_t size() const { return _size; }
    uint64_t capacity() const { return _capacity; }
    bool empty() const { return _size == 0; }

    T &at(uint32_t index)
    {
        if (index >= _size)
            throw std::out_of_range("Array<T>::at(uint32_t)");
        return _contents[index];
    }

    const T &at(uint32_t index) const
    {
        if (index >= _size)
            throw std::out_of_range("Array<T>::at(uint32_t)");
        return _contents[index];
    }

    // Bounds-checked like at, so a bad index throws std::out_of_range.
    T &operator[](uint32_t index) { return at(index); }
    const T &operator[](uint32_t index) const { return at(index); }

    // Never shrinks: with 3 items in 8 slots, reserve(4) returns at once, while reserve(16)
    // allocates 16 slots, moves the 3 over and frees the old block.
    void reserve(uint64_t capacity)
    {
        if (capacity <= _capacity)
            return;
        T *contents = new T[capacity];
        for (uint64_t i = 0; i < _size; ++i)
            contents[i] = std::move(_contents[i]);
        delete[] _contents;
        _contents = contents;
        _capacity = capacity;
    }

    void push_back(const T &item)
    {
        grow();
        _contents[_size++] = item;
    }

    void push_back(T &&item)
    {
        grow();
        _contents[_size++] = std::move(item);
    }

    void clear()
    {
        // A non-null block always has nonzero capacity, because reserve never allocates for zero.
        assert(_contents == nullptr || _capacity != 0);
        delete[] _contents;
        _contents = nullptr;
        _size = 0;
        _capacity = 0;
    }

    const T *begin() const { return _contents; }
    const T *end() const { return _contents + _size; }
    T *begin() { return _contents; }
    T *end() { return _contents + _size; }

private:
    void grow()
    {
        // For example, 8 items in 8 slots grow to 16 slots; an empty array starts at 8.
        if (_size == _capacity)
            reserve(_capacity == 0 ? 8 : _capacity * 2);
    }

    void swap(Array &other) noexcept
    {
        std::swap(_size, other._size);
        std::swap(_capacity, other._capacity);
        std::swap(_contents, other._contents);
    }

    uint64_t _size = 0;
    uint64_t _capacity = 0;
    T *_contents = nullptr;
};

} // namespace Core
} // namespace TARN

#endif // TARN_CORE_ARRAY_H
