// LayerWalk: the layer snapshots are reused between walks (walks nest when
// an event draws the room again); element snapshots are the layers' own
// walk copies, shared.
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

namespace {

const std::shared_ptr<const std::vector<LayerWalkEntry>>& NoElements()
{
    static auto* none = new std::shared_ptr<const std::vector<LayerWalkEntry>>(
        std::make_shared<const std::vector<LayerWalkEntry>>());
    return *none;
}

// The element as walks take it down: an instance element with the slot of
// its instance.
LayerWalkEntry EntryOf(CLayerElement* x)
{
    uint32_t slot = 0;
    if (x->kind == LAYER_ELEMENT_INSTANCE)
        if (const CInstance* instance = static_cast<CLayerInstanceElement*>(x)->instance)
            slot = instance->i_boxslot;
    return LayerWalkEntry{x, x->id, slot};
}

}  // namespace

LayerWalk::LayerWalk(CRoom* room) : m_room(room), m_layers(TakeBuffer()), m_elements(NoElements())
{
    if (room != nullptr)
        for (CLayer* l = room->layers.last; l != nullptr; l = l->prev)
            m_layers->push_back(Entry{l, l->id, 0});
}

LayerWalk::~LayerWalk()
{
    FreeBuffers().push_back(m_layers);
}

CLayer* LayerWalk::NextLayer(bool elements)
{
    while (m_layer < m_layers->size()) {
        Entry e = (*m_layers)[m_layer++];
        auto* layer = static_cast<CLayer*>(e.record);
        if (m_room->layerMap.Get(e.id) != layer || !layer->visible)
            continue;
        m_current = layer;
        m_elements = NoElements();
        if (elements) {
            // The layer keeps its copy while no element list changes: walks
            // of unchanged layers share it instead of following every link.
            const uint64_t changes = Layer_ElementListChanges();
            if (layer->walkCopyChanges != changes || layer->walkCopy == nullptr) {
                auto copy = std::make_shared<std::vector<Entry>>();
                copy->reserve(static_cast<size_t>(layer->elements.count));
                for (CLayerElement* x = layer->elements.first; x != nullptr; x = x->next)
                    copy->push_back(EntryOf(x));
                layer->walkCopy = std::move(copy);
                layer->walkCopyChanges = changes;
            }
            m_elements = layer->walkCopy;
        }
        m_element = 0;
        m_elementStamp = m_room->elementMap.Changes();
        return layer;
    }
    m_current = nullptr;
    return nullptr;
}

CLayerElement* LayerWalk::NextCheckedElement(uint8_t marks)
{
    while (m_element < m_elements->size()) {
        Entry e = (*m_elements)[m_element++];
        auto* element = static_cast<CLayerElement*>(e.record);
        if (m_room->elementMap.Get(e.id) == element && InstanceWork_Has(e.slot, marks))
            return element;
    }
    return nullptr;
}
