// A JavaScript-mode game played to its end, as its author would write it.
// Its create event makes two counters from one closure factory and
// registers two listeners; each step emits the frame's points to them
// through forEach, and its draw event draws a bar as long as the score.
// In its fourth step it runs each trial of a table through forEach, each
// in a try block, sorts a table of scores with a comparator and ends. The
// game was compiled from this JavaScript (the step's part shown):
//
//   function makeCounter(start) { var n = start; return function (step) { n = n + step; return n; }; }
//   function on(f) { listeners.push(f); }
//   function emit(v) { var value = v; listeners.forEach(function (f) { f(value); }); }
//   var listeners = [], score = makeCounter(0), coins = makeCounter(100);
//   on(function (v) { score(v); });
//   on(function (v) { coins(-1); });
//   emit(frames * 10);                    // each step
//   // the fourth step:
//   console.log(score(0)); console.log(coins(0));
//   var trials = [
//       function () { var enemy = {}; enemy.attack(); },
//       function () { var enemy = { name: "slime" }; return enemy.stats.hp; },
//       function () { var target = null; return target.x; },
//       function () { return spawnMinion(); },
//       function () { return new Array(-1); },
//       function () { return JSON.parse("{\"hp\": }"); },
//       function () { throw new Error("out of potions"); }];
//   trials.forEach(function (t, i) {
//       try { t(); console.log(i + " none"); }
//       catch (e) { console.log(i + " " + e.name + " " + (e instanceof TypeError) + "," +
//                               (e instanceof ReferenceError) + "," + (e instanceof Error) + " " + e.message); } });
//   try { trials.forEach(function (t) { throw new RangeError("lost in a callback"); }); console.log("not reached"); }
//   catch (e) { console.log(e.name + ": " + e.message); }
//   finally { console.log("finally"); }
//   var ranks = [30, 100, 60]; ranks.sort(function (a, b) { return b - a; });
//   console.log(ranks.join(" > "));
#include <gtest/gtest.h>

#include <string>

#include "js_program_util.h"

namespace {

// Scripts, in the order `fn N` counts them: 0 makeCounter, 1 its counter,
// 2 on, 3 emit, 4 its callback, 5 and 6 the listeners, 7 to 13 the trials,
// 14 the trial runner, 15 the throwing callback, 16 the comparator.
const char* const kQuest = R"(
header project=Quest window=64x48 version=15 major=1 speed=60 order=rm js=1
# names the compiler gives first: the Arguments object is local slot 0,
# "prototype" member slot 0
code Names
    push.v local.arguments
    popz.v
    push.v global.String
    push.v member.prototype
    popz.v
    exit.i
end
script MakeCounter cvl_MakeCounter
script Counter cvl_Counter
script On cvl_On
script Emit cvl_Emit
script EmitEach cvl_EmitEach
script AddScore cvl_AddScore
script SpendCoin cvl_SpendCoin
script TCall cvl_TCall
script TUndefined cvl_TUndefined
script TNull cvl_TNull
script TUndeclared cvl_TUndeclared
script TRange cvl_TRange
script TSyntax cvl_TSyntax
script TError cvl_TError
script RunTrial cvl_RunTrial
script Boom cvl_Boom
script Desc cvl_Desc
code cvl_MakeCounter args=1 entry=4
    exit.i
    push.v builtin.argument0
    pop.v.v local.n
    fn 1
    ret.v
end
code cvl_Counter args=1 entry=4
    exit.i
    push.v locals.n
    push.v builtin.argument0
    add.v.v js
    pop.v.v locals.n
    push.v locals.n
    ret.v
end
code cvl_On args=1 entry=4
    exit.i
    push.v builtin.argument0
    method global.listeners push 1
    popz.v
    exit.i
end
code cvl_Emit args=1 entry=4
    exit.i
    push.v builtin.argument0
    pop.v.v local.value
    fn 4
    method global.listeners forEach 1
    popz.v
    exit.i
end
code cvl_EmitEach args=1 entry=4
    exit.i
    push.v locals.value
    glob
    push.v builtin.argument0
    call.v 1
    popz.v
    exit.i
end
code cvl_AddScore args=1 entry=4
    exit.i
    push.v builtin.argument0
    glob
    push.v global.score
    call.v 1
    popz.v
    exit.i
end
code cvl_SpendCoin args=1 entry=4
    exit.i
    num -1
    glob
    push.v global.coins
    call.v 1
    popz.v
    exit.i
end
code cvl_TCall entry=4
    exit.i
    js @@NewObject@@ 0
    pop.v.v local.enemy
    push.v local.enemy
    dup.v 0
    push.v member.attack
    call.v 0
    popz.v
    exit.i
end
code cvl_TUndefined entry=4
    exit.i
    str slime
    str name
    js @@NewObject@@ 2
    pop.v.v local.enemy
    push.v local.enemy
    push.v member.stats
    push.v member.hp
    ret.v
end
code cvl_TNull entry=4
    exit.i
    push.v builtin.null
    pop.v.v local.target
    push.v local.target
    push.v member.x
    ret.v
end
code cvl_TUndeclared entry=4
    exit.i
    glob
    push.v global.spawnMinion
    call.v 0
    ret.v
end
code cvl_TRange entry=4
    exit.i
    num -1
    push.v global.Array
    js @@new@@ 2
    ret.v
end
code cvl_TSyntax entry=4
    exit.i
    push.s "{\"hp\": }"
    conv.s.v
    method global.JSON parse 1
    ret.v
end
code cvl_TError entry=4
    exit.i
    str "out of potions"
    push.v global.Error
    js @@new@@ 2
    js @@throw@@ 1
    popz.v
    exit.i
end
code cvl_RunTrial args=2 entry=4
    exit.i
    try caught -1
    glob
    push.v builtin.argument0
    call.v 0
    popz.v
    endtry
    push.v builtin.argument1
    str " none"
    add.v.v js
    show
    exit.i
caught:
    catch
    pop.v.v local.e
    push.v builtin.argument1
    str " "
    add.v.v js
    push.v local.e
    push.v member.name
    add.v.v js
    str " "
    add.v.v js
    push.v local.e
    push.v global.TypeError
    js @@instanceof@@ 2
    add.v.v js
    str ","
    add.v.v js
    push.v local.e
    push.v global.ReferenceError
    js @@instanceof@@ 2
    add.v.v js
    str ","
    add.v.v js
    push.v local.e
    push.v global.Error
    js @@instanceof@@ 2
    add.v.v js
    str " "
    add.v.v js
    push.v local.e
    push.v member.message
    add.v.v js
    show
    exit.i
end
code cvl_Boom args=1 entry=4
    exit.i
    str "lost in a callback"
    push.v global.RangeError
    js @@new@@ 2
    js @@throw@@ 1
    popz.v
    exit.i
end
code cvl_Desc args=2 entry=4
    exit.i
    push.v builtin.argument1
    push.v builtin.argument0
    sub.v.v js
    ret.v
end
code G_Draw
    push.i 65535
    conv.i.v
    call.i draw_set_colour 1
    popz.v
    push.i 0
    conv.i.v
    num 3
    num 0
    glob
    push.v global.score
    call.v 1
    num 5
    div.v.v
    num 0
    num 0
    call.i draw_rectangle 5
    popz.v
    exit.i
end
code G_GuiEnd
    push.v self.frames
    num 3
    set.v.v js_eq
    bf skip
    num 1
    num 12
    call.i draw_getpixel 2
    show
    num 1
    num 13
    call.i draw_getpixel 2
    show
skip:
    exit.i
end
code G_Create
    fn 0
    pop.v.v global.makeCounter
    fn 2
    pop.v.v global.on
    fn 3
    pop.v.v global.emit
    js @@NewArray@@ 0
    pop.v.v global.listeners
    num 0
    glob
    push.v global.makeCounter
    call.v 1
    pop.v.v global.score
    num 100
    glob
    push.v global.makeCounter
    call.v 1
    pop.v.v global.coins
    fn 5
    glob
    push.v global.on
    call.v 1
    popz.v
    fn 6
    glob
    push.v global.on
    call.v 1
    popz.v
    num 0
    pop.v.v self.frames
    exit.i
end
code G_Step
    push.v self.frames
    num 1
    add.v.v js
    pop.v.v self.frames
    push.v self.frames
    num 10
    mul.v.v
    glob
    push.v global.emit
    call.v 1
    popz.v
    push.v self.frames
    num 4
    set.v.v js_eq
    bf playing
    num 0
    glob
    push.v global.score
    call.v 1
    show
    num 0
    glob
    push.v global.coins
    call.v 1
    show
    fn 13
    fn 12
    fn 11
    fn 10
    fn 9
    fn 8
    fn 7
    js @@NewArray@@ 7
    pop.v.v global.trials
    fn 14
    method global.trials forEach 1
    popz.v
    try caught after
    fn 15
    method global.trials forEach 1
    popz.v
    endtry
    print "not reached"
caught:
    catch
    pop.v.v global.e
    push.v global.e
    push.v member.name
    str ": "
    add.v.v js
    push.v global.e
    push.v member.message
    add.v.v js
    show
after:
    print "finally"
    num 60
    num 100
    num 30
    js @@NewArray@@ 3
    pop.v.v global.ranks
    fn 16
    method global.ranks sort 1
    popz.v
    str " > "
    method global.ranks join 1
    show
    call.i game_end 0
    popz.v
playing:
    exit.i
end
object obj_game
event obj_game create 0 G_Create
event obj_game step 0 G_Step
event obj_game draw 0 G_Draw
event obj_game draw 75 G_GuiEnd
room rm width=64 height=48 speed=60 colour=0
instance rm obj_game 0 0
)";

// What the author sees in the game's output: the points both counters
// kept, the score bar's last pixel and the one past it (third step: score
// 60, a bar to x 12), each trial's error kind as instanceof tells it with
// the game's message, the error thrown inside a callback caught outside
// it, the finally block, and the sorted scores.
TEST(JsQuestScenario, ClosuresCallbacksAndEveryErrorKindACatchTests)
{
    jsprog::Run r = jsprog::BuildAndRun(kQuest);
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output,
              "65535\n0\n"
              "100\n96\n"
              "0 TypeError true,false,true Invalid callv target #2\n"
              "1 TypeError true,false,true Variable <unknown_object>.hp(100005, -2147483648) cannot be resolved.\n"
              "2 TypeError true,false,true unable to convert to object\n"
              "3 ReferenceError false,true,true Invalid callv target\n"
              "4 RangeError false,false,true Invalid array length\n"
              "5 SyntaxError false,false,true JSON.parse - unexpected non-whitespace character at pos 7 of input\n"
              "6 Error false,false,true out of potions\n"
              "RangeError: lost in a callback\n"
              "finally\n"
              "100 > 60 > 30\n")
        << r.all;
}

}  // namespace
