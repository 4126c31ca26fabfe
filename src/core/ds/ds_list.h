// CDS_List: the script-visible indexed list (ds_list) of values held by copy.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class CDS_List {
public:
    CDS_List() = default;
    ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    /// Appends a copy; false only when the list is at its size limit.
    bool Add(const RValue* value);
    /// Inserts at 0 <= index <= count (else nothing); false when full.
    bool Insert(int32_t index, const RValue* value);
    /// Stores at index, growing the list to index + 1 when needed; `old` (when
    /// given) receives the previous content. False (nothing changed) for a
    /// negative index or one beyond the size limit.
    bool Set(int32_t index, const RValue* value, RValue* old);
    /// Replaces an element at 0 <= index < count; nothing otherwise.
    void Replace(int32_t index, const RValue* value);
    /// Removes the element at 0 <= index < count; nothing otherwise.
    void Delete(int32_t index);
    /// The element, or null outside 0 .. count - 1.
    RValue* GetItem(int32_t index) const;
    int32_t Count() const { return m_count; }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t Capacity() const { return m_capacity; }
    /// Lowest index whose element compares equal (ds precision), else -1.
    int32_t FindIndex(const RValue* value) const;
    /// Stable sort; descending puts equal values in reversed order.
    void Sort(bool ascending);
    void Shuffle();
    /// Destroys containers named by marked elements, then empties the list
    /// (the array is kept).
    void Clear();
    /// Becomes a copy of `source` (null clears); nested containers are copied
    /// too, so each has one owner.
    void Assign(const CDS_List* source);

    /// Hex text form; the caller frees the text with VM_Free.
    char* WriteToString() const;
    /// Replaces the content from hex text; false (unchanged) on bad text.
    bool ReadFromString(const char* text, bool legacy);

    /// Raw slot access for the text reader.
    RValue* Values() const { return m_values; }

private:
    bool Reserve(int32_t capacity);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_values = nullptr;
};
