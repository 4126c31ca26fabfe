// The built-ins every container kind has in the same form (create, destroy,
// clear, copy, size, empty, write, read), written once over the kind's registry.
#pragma once

#include "core/ds/ds_registry.h"
#include "core/ds/ds_report.h"
#include "script/builtin_args.h"
#include "script/builtins/ds_builtins.h"

template <typename T>
void DsKind_Create(DsRegistry<T>& registry, RValue* result)
{
    DsResult_Real(result, registry.Add(new T()));
}

template <typename T>
void DsKind_Clear(DsRegistry<T>& registry, const ArgReader& a)
{
    if (T* c = Ds_LookupIn(registry, DsArg_Id(a, 0)))
        c->Clear();
}

/// id becomes a copy of source; `sourceRounded` reads the source id by rounding.
template <typename T>
void DsKind_Copy(DsRegistry<T>& registry, const ArgReader& a, bool sourceRounded)
{
    T* dst = Ds_LookupIn(registry, DsArg_Id(a, 0));
    if (dst == nullptr)
        return;
    T* src = Ds_LookupIn(registry, sourceRounded ? DsArg_IdRounded(a, 1) : DsArg_Id(a, 1));
    if (src != nullptr)
        dst->Assign(src);
}

template <typename T>
void DsKind_Size(DsRegistry<T>& registry, RValue* result, const ArgReader& a)
{
    if (T* c = Ds_LookupIn(registry, DsArg_Id(a, 0)))
        DsResult_Real(result, c->Size());
}

template <typename T>
void DsKind_Empty(DsRegistry<T>& registry, RValue* result, const ArgReader& a)
{
    if (T* c = Ds_LookupIn(registry, DsArg_Id(a, 0)))
        DsResult_Real(result, c->Empty() ? 1 : 0);
}

template <typename T>
void DsKind_Write(DsRegistry<T>& registry, RValue* result, int32_t id)
{
    if (T* c = Ds_LookupIn(registry, id))
        DsResult_Text(result, c->WriteToString());
}

template <typename T>
void DsKind_Read(DsRegistry<T>& registry, const ArgReader& a, bool legacy)
{
    T* c = Ds_LookupIn(registry, DsArg_Id(a, 0));
    if (c == nullptr)
        return;
    const char* text = a.S(1);
    c->ReadFromString(text, legacy && a.Count() == 3);
}
