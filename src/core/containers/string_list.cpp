// Lines of an owned text buffer, in the order they were added.
#include "core/containers/string_list.h"

#include "core/memory_manager.h"

TStringListNode* TStringList::Add(char* value)
{
    auto* node = static_cast<TStringListNode*>(MemoryManager_Alloc(
        static_cast<int32_t>(sizeof(TStringListNode)), "core/containers/string_list.cpp", __LINE__, true));
    node->value = value;
    if (m_last != nullptr) m_last->next = node;
    else m_first = node;
    m_last = node;
    m_count++;
    return node;
}

void TStringList::Clear()
{
    TStringListNode* node = m_first;
    while (node != nullptr) {
        TStringListNode* next = node->next;
        MemoryManager_Free(node);
        node = next;
    }
    m_first = nullptr;
    m_last = nullptr;
    m_count = 0;
    MemoryManager_Free(m_text);
    m_text = nullptr;
}

void TStringList::SetText(char* text)
{
    // Lines point into the old buffer: they go with it.
    if (text != m_text)
        Clear();
    m_text = text;
}
