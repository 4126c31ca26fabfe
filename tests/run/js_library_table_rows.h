// The rows of the generated JavaScript library table (see
// js_library_table_program_test.cpp): each is an expression written once as
// JavaScript text for node --jitless and as the lines that push its value
// in the game, with the design of the runtime's own that keeps it when its
// answer differs from node's (empty: none may differ).
#pragma once

#include <string>
#include <vector>

#include "js_expression_util.h"

namespace jstable {

using jsexpr::Value;

struct TableRow {
    Value value;
    std::string kept = std::string();
};

// A function both sides declare: its JavaScript declaration and the lines
// of its code block (after the entry's exit.i).
struct Script {
    std::string name;
    int args;
    std::string js;
    std::string code;
};

// The functions the rows and the table's own printing call, by their
// global names: line(r) is the text a row prints for its result, caught(e)
// for what it threw.
const std::vector<Script>& TableScripts();

// The odd values each argument position takes.
std::vector<Value> OddValues();

// Every library method through call and apply on receivers of every type,
// the receiver read back after the mutators.
std::vector<TableRow> ReceiverRows();
// Callback-taking methods with callbacks that answer odd values, read this
// and their arguments, and throw; sort's comparators.
std::vector<TableRow> CallbackRows();
// new of script functions that return each kind of value; instanceof.
std::vector<TableRow> ConstructorRows();
// Texts holding surrogate pairs, lone halves and halves that meet, through
// every String method, comparisons and JSON; the white space conversions
// and trim skip.
std::vector<TableRow> HalfTextRows();
// Property names holding the unit 0, U+00C0 and surrogate halves: stored,
// found, listed, defined and written by JSON as the texts they are.
std::vector<TableRow> NameRows();
// Descriptors, accessors, Error's generic toString and the prototypes as
// objects of their class.
std::vector<TableRow> ObjectShapeRows();

}  // namespace jstable
