// CEvent: loading a handler's code and running it.
#include "world/event.h"

#include "script/code.h"
#include "world/event_globals.h"
#include "world/event_run.h"
#include "world/object.h"

bool g_ArgumentRelative = false;

CEvent::~CEvent()
{
    if (m_madeCode)
        delete code;
}

bool CEvent::LoadCode(int32_t codeIndex, bool haveCode)
{
    if (!haveCode)
        return true;
    Object_HandlersChanged();  // an unloaded handler becomes one a lookup finds
    loaded = true;
    if (m_madeCode)
        delete code;  // an entry loaded twice: the last load wins
    code = new CCode(codeIndex, 0);
    m_madeCode = true;
    return true;
}

void CEvent::SetCode(CCode* c)
{
    if (m_madeCode)
        delete code;
    m_madeCode = false;
    code = c;
    loaded = true;
    Object_HandlersChanged();
}

void CEvent::Execute(CInstance* self, CInstance* other) { Event_ExecuteCode(code, self, other); }
