// The path_* and timeline_* built-ins over the path and timeline registries.
#include "core/console.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "world/builtins/resource_builtins.h"
#include "world/path.h"
#include "world/timeline.h"

namespace {

// Argument reader for the built-ins below. N differs between the edits, so PathEdit takes it as a
// template parameter and its lambdas must name the same N.
template <int N>
using Args = BuiltinReader<N>;

// For questions that need nothing beyond the path index. The cast lets `get` return an integer or
// a floating value alike, and `missing` is chosen by the caller because 0 suits a yes/no answer
// while -1 marks an absent number.
template <typename Get>
void PathQuery(RValue* result, int argc, RValue* args, double missing, Get get)
{
    CPath* p = Path_Get(Args<1>(argc, args).I(0));
    result->val = p != nullptr ? static_cast<double>(get(*p)) : missing;
}

// A point or a position of the path named by argument 0, read by `at`
// from argument 1; -1 for a missing path.
template <typename At>
void PathRead(RValue* result, int argc, RValue* args, At at)
{
    Args<2> a(argc, args);
    CPath* p = Path_Get(a.I(0));
    // `at` receives the reader as well as the path, so it can fetch argument 1 itself. It runs
    // only for an existing path and may therefore take a reference.
    result->val = p != nullptr ? at(*p, a) : -1.0;
}

// Outside the points, the shared empty point (x 0, y 0, speed 1).
PathPoint PointAt(const CPath& p, const Args<2>& a)
{
    // Valid indexes run from 0 to PointCount() - 1. With three points, index 2 is read from the
    // path, while 3 and -1 give the empty point. The range test must stay ahead of GetPoint.
    int32_t i = a.I(1);
    return i >= 0 && i < p.PointCount() ? p.GetPoint(i) : PathPoint{0, 0, 1};
}

// A path without points gives x 0, y 0, speed 100.
PathPosition PositionAt(const CPath& p, const Args<2>& a)
{
    // The count is tested first so that GetPosition is not asked to place a position on a path
    // with no points. The fallback speed of 100 differs from the 1 that PointAt uses.
    return p.PointCount() > 0 ? p.GetPosition(a.F(1)) : PathPosition{0, 0, 100};
}

// An edit of the path named by argument 0; nothing for a missing path.
template <int N, typename Edit>
void PathEdit(int argc, RValue* args, Edit edit)
{
    // N counts the path index as well as the values for the edit, so an edit with two values uses
    // PathEdit<3> and reads arguments 1 and 2.
    Args<N> a(argc, args);
    if (CPath* p = Path_Get(a.I(0)))
        edit(*p, a);
}

// The timeline version of PathQuery, with -1 fixed as the answer for a missing timeline because
// both of its users return a number that is otherwise a count or a time.
template <typename Get>
void TimelineQuery(RValue* result, int argc, RValue* args, Get get)
{
    CTimeLine* t = TimeLine_Get(Args<1>(argc, args).I(0));
    result->val = t != nullptr ? static_cast<double>(get(*t)) : -1.0;
}

}  // namespace

BUILTIN(F_PathGetLength) { PathQuery(result, argc, args, -1, [](const CPath& p) { return p.GetLength(); }); }
BUILTIN(F_PathGetKind) { PathQuery(result, argc, args, -1, [](const CPath& p) { return p.Kind(); }); }
// A missing path answers 0, the same as an open one, so a script cannot tell the two apart from
// this result.
BUILTIN(F_PathGetClosed) { PathQuery(result, argc, args, 0, [](const CPath& p) { return p.Closed() ? 1 : 0; }); }
BUILTIN(F_PathGetPrecision) { PathQuery(result, argc, args, -1, [](const CPath& p) { return p.Precision(); }); }
BUILTIN(F_PathGetNumber) { PathQuery(result, argc, args, -1, [](const CPath& p) { return p.PointCount(); }); }
// Scales the path's GetTime() by argument 1. With GetTime() at 40, an argument of 0.5 gives 20. A
// missing path gives -1 without reading argument 1.
BUILTIN(F_PathGetTime)
{
    Args<2> a(argc, args);
    CPath* p = Path_Get(a.I(0));
    result->val = p != nullptr ? a.R(1) * p->GetTime() : -1.0;
}
BUILTIN(F_PathGetPointX)
{
    PathRead(result, argc, args, [](const CPath& p, const Args<2>& a) { return PointAt(p, a).x; });
}
BUILTIN(F_PathGetPointY)
{
    PathRead(result, argc, args, [](const CPath& p, const Args<2>& a) { return PointAt(p, a).y; });
}
BUILTIN(F_PathGetPointSpeed)
{
    PathRead(result, argc, args, [](const CPath& p, const Args<2>& a) { return PointAt(p, a).speed; });
}
BUILTIN(F_PathGetX)
{
    PathRead(result, argc, args, [](const CPath& p, const Args<2>& a) { return PositionAt(p, a).x; });
}
BUILTIN(F_PathGetY)
{
    PathRead(result, argc, args, [](const CPath& p, const Args<2>& a) { return PositionAt(p, a).y; });
}
BUILTIN(F_PathGetSpeed)
{
    PathRead(result, argc, args, [](const CPath& p, const Args<2>& a) { return PositionAt(p, a).speed; });
}

BUILTIN(F_PathSetKind) { PathEdit<2>(argc, args, [](CPath& p, const Args<2>& a) { p.SetKind(a.I(1)); }); }
BUILTIN(F_PathSetClosed) { PathEdit<2>(argc, args, [](CPath& p, const Args<2>& a) { p.SetClosed(a.B(1)); }); }
BUILTIN(F_PathSetPrecision) { PathEdit<2>(argc, args, [](CPath& p, const Args<2>& a) { p.SetPrecision(a.I(1)); }); }
// Appending is an insert at index PointCount(), one past the last point. On a path with three
// points the new one goes in at index 3, and the existing points keep their indexes.
BUILTIN(F_PathAddPoint)
{
    PathEdit<4>(argc, args, [](CPath& p, const Args<4>& a) { p.InsertPoint(p.PointCount(), a.F(1), a.F(2), a.F(3)); });
}
// Argument 1 is the index here, so the three point values start one place later than in
// F_PathAddPoint. The index is handed on unchecked, leaving its range to InsertPoint.
BUILTIN(F_PathInsertPoint)
{
    PathEdit<5>(argc, args, [](CPath& p, const Args<5>& a) { p.InsertPoint(a.I(1), a.F(2), a.F(3), a.F(4)); });
}
BUILTIN(F_PathChangePoint)
{
    PathEdit<5>(argc, args, [](CPath& p, const Args<5>& a) { p.ChangePoint(a.I(1), a.F(2), a.F(3), a.F(4)); });
}
BUILTIN(F_PathDeletePoint) { PathEdit<2>(argc, args, [](CPath& p, const Args<2>& a) { p.DeletePoint(a.I(1)); }); }
BUILTIN(F_PathClearPoints) { PathEdit<1>(argc, args, [](CPath& p, const Args<1>&) { p.Clear(); }); }
BUILTIN(F_PathReverse) { PathEdit<1>(argc, args, [](CPath& p, const Args<1>&) { p.Reverse(); }); }
BUILTIN(F_PathMirror) { PathEdit<1>(argc, args, [](CPath& p, const Args<1>&) { p.Mirror(); }); }
BUILTIN(F_PathFlip) { PathEdit<1>(argc, args, [](CPath& p, const Args<1>&) { p.Flip(); }); }
BUILTIN(F_PathRotate) { PathEdit<2>(argc, args, [](CPath& p, const Args<2>& a) { p.Rotate(a.F(1)); }); }
BUILTIN(F_PathRescale) { PathEdit<3>(argc, args, [](CPath& p, const Args<3>& a) { p.Rescale(a.F(1), a.F(2)); }); }
BUILTIN(F_PathShift) { PathEdit<3>(argc, args, [](CPath& p, const Args<3>& a) { p.Shift(a.F(1), a.F(2)); }); }

BUILTIN(F_PathAdd) { result->val = Path_Add(); }

// A missing source is reported and `result` is not assigned, so no index is handed back for it.
BUILTIN(F_PathDuplicate)
{
    int32_t index = Args<1>(argc, args).I(0);
    if (!Path_Exists(index)) {
        Error_Report("Trying to duplicate non-existing path.", false);
        return;
    }
    result->val = Path_Duplicate(index);
}

// The arguments go to Path_Assign in script order, and its false return is the single failure
// signal. The report therefore does not say which path was at fault.
BUILTIN(F_PathAssign)
{
    Args<2> a(argc, args);
    if (!Path_Assign(a.I(0), a.I(1)))
        Error_Report("Error assigning a path.", false);
}

// Both paths are resolved before either is tested. The destination is tested first, so when both
// are missing just the destination's message appears, and Append runs once both pointers are known
// to be set.
BUILTIN(F_PathAppend)
{
    Args<2> a(argc, args);
    CPath* to = Path_Get(a.I(0));
    CPath* from = Path_Get(a.I(1));
    if (to == nullptr)
        Error_Report("Appending to non-existing path.", false);
    else if (from == nullptr)
        Error_Report("Appending a non-existing path.", false);
    else
        to->Append(from);
}

BUILTIN(F_PathDelete)
{
    Resource_Delete(result, Args<1>(argc, args).I(0), Path_Exists, Path_Delete, "Trying to delete non-existing path.");
}

BUILTIN(F_TimelineAdd) { result->val = TimeLine_Add(); }

BUILTIN(F_TimelineDelete)
{
    Resource_Delete(result, Args<1>(argc, args).I(0), TimeLine_Exists, TimeLine_Delete,
                    "Trying to delete non-existing timeline.");
}

// Argument 1 is passed on as a moment's time, as in F_TimelineMomentAddScript, and not as a
// position in the list. A missing timeline is ignored.
BUILTIN(F_TimelineMomentClear)
{
    Args<2> a(argc, args);
    if (CTimeLine* t = TimeLine_Get(a.I(0)))
        t->ClearMomentAt(a.I(1));
}

BUILTIN(F_TimelineClear)
{
    if (CTimeLine* t = TimeLine_Get(Args<1>(argc, args).I(0)))
        t->Clear();
}

BUILTIN(F_TimelineMomentAdd) { DebugConsole->Output("timeline_moment_add :: deprecated function\n"); }

// Keeps one moment per time. If a moment at 30 exists, a script for 30 joins it through AddScript;
// if there is none at 45, a script for 45 goes in through InsertMoment. Inserting without the
// search could leave two moments with the same time.
BUILTIN(F_TimelineMomentAddScript)
{
    Args<3> a(argc, args);
    CTimeLine* t = TimeLine_Get(a.I(0));
    if (t == nullptr)
        return;
    int32_t time = a.I(1);
    // FindMoment returns an index, and 0 is a valid one, so the test has to be >= 0 and not a
    // plain truth test.
    if (t->FindMoment(time) >= 0)
        t->AddScript(time, a.I(2));
    else
        t->InsertMoment(time, a.I(2));
}

BUILTIN(F_TimelineSize) { TimelineQuery(result, argc, args, [](const CTimeLine& t) { return t.GetCount(); }); }
// Takes the time of the last entry, which is the largest as long as the moments are kept in
// ascending order of time. For times 0, 10 and 45 the count is 3 and GetTime(2) gives 45. An empty
// timeline gives 0, a missing one -1.
BUILTIN(F_TimelineMaxMoment)
{
    TimelineQuery(result, argc, args, [](const CTimeLine& t) { return t.GetCount() > 0 ? t.GetTime(t.GetCount() - 1) : 0; });
}
