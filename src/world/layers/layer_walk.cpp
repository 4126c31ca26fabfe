// LayerWalk: the snapshots are reused between walks (walks nest when an
// event draws the room again).
#include "world/layers/layer_walk.h"

std::vector<std::vector<LayerWalk::Entry>*>& LayerWalk::FreeBuffers()
{
    static auto* buffers = new std::vector<std::vector<Entry>*>();
    return *buffers;
}

std::vector<LayerWalk::Entry>* LayerWalk::TakeBuffer()
{
    std::vector<std::vector<Entry>*>& free = FreeBuffers();
    if (free.empty())
        return new std::vector<Entry>();
    std::vector<Entry>* b = free.back();
    free.pop_back();
    b->clear();
    return b;
}

LayerWalk::LayerWalk(CRoom* room) : m_room(room), m_layers(TakeBuffer()), m_elements(TakeBuffer())
{
    if (room != nullptr)
        for (CLayer* l = room->layers.last; l != nullptr; l = l->prev)
            m_layers->push_back(Entry{l, l->id});
}

LayerWalk::~LayerWalk()
{
    FreeBuffers().push_back(m_layers);
    FreeBuffers().push_back(m_elements);
}

CLayer* LayerWalk::NextLayer(bool elements)
{
    while (m_layer < m_layers->size()) {
        Entry e = (*m_layers)[m_layer++];
        auto* layer = static_cast<CLayer*>(e.record);
        if (m_room->layerMap.Get(e.id) != layer || !layer->visible)
            continue;
        m_current = layer;
        m_elements->clear();
        if (elements) {
            // The layer keeps its copy while no element list changes: walks
            // of unchanged layers copy it instead of following every link.
            const uint64_t changes = Layer_ElementListChanges();
            if (layer->walkCopyChanges != changes) {
                layer->walkCopy.clear();
                layer->walkCopy.reserve(static_cast<size_t>(layer->elements.count));
                for (CLayerElement* x = layer->elements.first; x != nullptr; x = x->next)
                    layer->walkCopy.push_back(Entry{x, x->id});
                layer->walkCopyChanges = changes;
            }
            m_elements->assign(layer->walkCopy.begin(), layer->walkCopy.end());
        }
        m_element = 0;
        m_elementStamp = m_room->elementMap.Changes();
        return layer;
    }
    m_current = nullptr;
    return nullptr;
}

CLayerElement* LayerWalk::NextCheckedElement()
{
    while (m_element < m_elements->size()) {
        Entry e = (*m_elements)[m_element++];
        auto* element = static_cast<CLayerElement*>(e.record);
        if (m_room->elementMap.Get(e.id) == element)
            return element;
    }
    return nullptr;
}
