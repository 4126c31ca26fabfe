// A walk over a room's layers from the deepest (the end of the list) to the
// nearest, each layer's elements in order, that survives what the visited
// code does to the layers: the layers and elements are taken down first and
// each is visited only while the room still holds it under the same id
// (event handlers may move, merge or free layers and elements). Every
// element of a layer is in the room's element index, so while the index has
// not changed since the snapshot the elements need no look-up.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "world/instance_work.h"
#include "world/layers/layer.h"

class LayerWalk {
public:
    explicit LayerWalk(CRoom* room);
    ~LayerWalk();
    LayerWalk(const LayerWalk&) = delete;
    LayerWalk& operator=(const LayerWalk&) = delete;

    /// The next visible layer (deepest first), null at the end. Without
    /// `elements` the layer's elements are not taken down (NextElement then
    /// finds none): a walk that visits no element skips that copy.
    CLayer* NextLayer(bool elements = true);
    /// The next element of the current layer still held by the room, null at
    /// its end. Instance elements whose instance's work marks share no bit
    /// with `marks` (instance_work.h) are passed without reading the element
    /// or the instance.
    CLayerElement* NextElement(uint8_t marks = WORK_EVERY)
    {
        const std::vector<Entry>& elements = *m_elements;
        if (m_room->elementMap.Changes() != m_elementStamp)
            return NextCheckedElement(marks);
        const uint8_t* work = g_InstanceWork.data();
        const size_t n = elements.size();
        size_t k = m_element;
        while (k < n && (work[elements[k].slot] & marks) == 0)
            ++k;
        if (k >= n) {
            m_element = n;
            return nullptr;
        }
        if (k + kAhead < n && (work[elements[k + kAhead].slot] & marks) != 0)
            __builtin_prefetch(elements[k + kAhead].record);
        m_element = k + 1;
        return static_cast<CLayerElement*>(elements[k].record);
    }

private:
    /// NextElement after the element index changed: each element is looked up.
    CLayerElement* NextCheckedElement(uint8_t marks);
    using Entry = LayerWalkEntry;
    // How far ahead of the visited element its successors' records are fetched.
    static constexpr size_t kAhead = 8;
    static std::vector<std::vector<Entry>*>& FreeBuffers();
    static std::vector<Entry>* TakeBuffer();
    CRoom* m_room;
    std::vector<Entry>* m_layers;
    /// The current layer's walk copy (empty without one).
    std::shared_ptr<const std::vector<Entry>> m_elements;
    size_t m_layer = 0;
    size_t m_element = 0;
    uint64_t m_elementStamp = 0;  ///< the element index's change count at the snapshot
    CLayer* m_current = nullptr;
};
