// Enumeration of property names: for-in loops, Object.keys and the other
// walks. An iterator takes a snapshot of one object's names when it reaches
// that object and checks each name again before yielding it, so deleting
// properties during the loop never leaves it holding a freed node. Loops
// hold iterators by id: deleting one twice, or a copy of it, frees once, and
// iterators a throw left behind are released when no script runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/rvalue.h"

class CInstance;
class QVObjectBase;

class ForInIterator {
public:
    /// mask 1: enumerable names only; 0: every name.
    void Init(QVObjectBase* object, int32_t mask, bool walkPrototypes = false);
    /// The next name that passes the filters; false at the end.
    bool Next(std::string* name);
    QVObjectBase* Object() const { return m_object; }
    /// Objects the iterator holds (for the collector).
    template <typename F>
    void ForEachObject(F&& visit) const
    {
        for (const ForInIterator* it = this; it != nullptr; it = it->m_proto.get()) {
            visit(it->m_object);
            visit(it->m_shadow);
        }
    }

private:
    void Snapshot();
    bool Visible(const std::string& name, bool element) const;

    QVObjectBase* m_object = nullptr;
    QVObjectBase* m_shadow = nullptr;
    int32_t m_mask = 1;
    bool m_walkPrototypes = false;
    int32_t m_depth = 0;
    std::vector<std::pair<std::string, bool>> m_names;  // name, is an element index
    size_t m_position = 0;
    std::unique_ptr<ForInIterator> m_proto;
};

/// The raw property entry of the name on the object or its chain (accessor
/// pairs not run; array elements included), or null.
RValue* JS_RawLookup(QVObjectBase* object, const char* name, QVObjectBase** owner = nullptr);

/// Live iterators (the collector marks their objects).
void ForIn_VisitLive(void (*visit)(QVObjectBase* object, void* context), void* context);
/// Frees every iterator (no script is running, so no loop holds one).
void ForIn_ReleaseAll();
int32_t ForIn_LiveCount();

void F_JS_ForInIterator(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_ForInIteratorGetNext(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_ForInIteratorDelete(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
