// Built-ins of the text state, string measuring and the draw_text family.
// Measuring takes a string; drawing takes any value and draws its text.
#include "graphics/builtins/text_builtins.h"

#include "graphics/text/text_draw.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// A value's text for drawing, freed when it goes out of scope.
struct ValueText {
    // Owned by this object. The draw calls only borrow it.
    char* text;
    explicit ValueText(const RValue* v) : text(GR_Text_FromValue(v)) {}
    // The text has to go back through VM_Free, not free or delete.
    ~ValueText() { VM_Free(text); }
    // A copy would hold the same pointer, and the two destructors would free it twice.
    ValueText(const ValueText&) = delete;
    ValueText& operator=(const ValueText&) = delete;
};

// N has to equal the argument count in kEntries for the same built-in.
template <int N>
using A = BuiltinReader<N>;

BUILTIN(F_DrawSetFont) { A<1> a(argc, args); GR_Text_SetFont(a.I(0)); }
BUILTIN(F_DrawSetHAlign) { A<1> a(argc, args); GR_Text_SetHAlign(a.I(0)); }
BUILTIN(F_DrawSetVAlign) { A<1> a(argc, args); GR_Text_SetVAlign(a.I(0)); }

// The two -1 values stand where string_width_ext passes arguments 1 and 2. The height built-ins
// are paired in the same way.
BUILTIN(F_StringWidth) { A<1> a(argc, args); result->val = GR_Text_GetWidth(a.S(0), -1, -1); }
BUILTIN(F_StringHeight) { A<1> a(argc, args); result->val = GR_Text_GetHeight(a.S(0), -1, -1); }
BUILTIN(F_StringWidthExt)
{
    A<3> a(argc, args);
    // The string is read in a statement of its own, so it comes before arguments 1 and 2; C++
    // leaves the order open when the reads share one call.
    const char* text = a.S(0);
    result->val = GR_Text_GetWidth(text, a.I(1), a.I(2));
}
BUILTIN(F_StringHeightExt)
{
    A<3> a(argc, args);
    const char* text = a.S(0);
    result->val = GR_Text_GetHeight(text, a.I(1), a.I(2));
}

// The value to draw is argument 2, after the position. Its text is made before the position is
// read and lives until the function returns, so it outlasts the draw call. The other draw
// built-ins here work the same way.
BUILTIN(F_DrawText)
{
    A<3> a(argc, args);
    ValueText t(a.V(2));
    GR_Text_Draw(a.F(0), a.F(1), t.text, -1, -1);
}
BUILTIN(F_DrawTextExt)
{
    A<5> a(argc, args);
    ValueText t(a.V(2));
    GR_Text_Draw(a.F(0), a.F(1), t.text, a.I(3), a.I(4));
}
// Arguments 3 to 5 are the transform floats; -1 and -1 fill the two layout places.
BUILTIN(F_DrawTextTransformed)
{
    A<6> a(argc, args);
    ValueText t(a.V(2));
    GR_Text_DrawTransformed(a.F(0), a.F(1), t.text, -1, -1, a.F(3), a.F(4), a.F(5));
}
BUILTIN(F_DrawTextExtTransformed)
{
    A<8> a(argc, args);
    ValueText t(a.V(2));
    GR_Text_DrawTransformed(a.F(0), a.F(1), t.text, a.I(3), a.I(4), a.F(5), a.F(6), a.F(7));
}
// Arguments 3 to 6 are the four colours, read as integers, and 7 is the closing float.
BUILTIN(F_DrawTextColour)
{
    A<8> a(argc, args);
    ValueText t(a.V(2));
    GR_Text_DrawColour(a.F(0), a.F(1), t.text, -1, -1, a.I(3), a.I(4), a.I(5), a.I(6), a.F(7));
}
// The transform floats come before the colours: 3 to 5, then 6 to 9, then the float at 10.
BUILTIN(F_DrawTextTransformedColour)
{
    A<11> a(argc, args);
    ValueText t(a.V(2));
    GR_Text_DrawTransformedColour(a.F(0), a.F(1), t.text, -1, -1, a.F(3), a.F(4), a.F(5), a.I(6), a.I(7), a.I(8),
                                  a.I(9), a.F(10));
}
BUILTIN(F_DrawTextExtColour)
{
    A<10> a(argc, args);
    ValueText t(a.V(2));
    GR_Text_DrawColour(a.F(0), a.F(1), t.text, a.I(3), a.I(4), a.I(5), a.I(6), a.I(7), a.I(8), a.F(9));
}
// The layout pair at 3 and 4 moves everything after it up by two: transform at 5 to 7, colours at
// 8 to 11, last float at 12.
BUILTIN(F_DrawTextExtTransformedColour)
{
    A<13> a(argc, args);
    ValueText t(a.V(2));
    GR_Text_DrawTransformedColour(a.F(0), a.F(1), t.text, a.I(3), a.I(4), a.F(5), a.F(6), a.F(7), a.I(8), a.I(9),
                                  a.I(10), a.I(11), a.F(12));
}

// The color and colour spellings share one function, so a change to an argument count has to be
// made in both rows.
const BuiltinRegistration kEntries[] = {
    {"draw_set_font", F_DrawSetFont, 1, 0},
    {"draw_set_halign", F_DrawSetHAlign, 1, 0},
    {"draw_set_valign", F_DrawSetVAlign, 1, 0},
    {"string_width", F_StringWidth, 1, 0},
    {"string_height", F_StringHeight, 1, 0},
    {"string_width_ext", F_StringWidthExt, 3, 0},
    {"string_height_ext", F_StringHeightExt, 3, 0},
    {"draw_text", F_DrawText, 3, 0},
    {"draw_text_ext", F_DrawTextExt, 5, 0},
    {"draw_text_transformed", F_DrawTextTransformed, 6, 1},
    {"draw_text_ext_transformed", F_DrawTextExtTransformed, 8, 1},
    {"draw_text_color", F_DrawTextColour, 8, 1},
    {"draw_text_colour", F_DrawTextColour, 8, 1},
    {"draw_text_transformed_color", F_DrawTextTransformedColour, 11, 1},
    {"draw_text_transformed_colour", F_DrawTextTransformedColour, 11, 1},
    {"draw_text_ext_color", F_DrawTextExtColour, 10, 1},
    {"draw_text_ext_colour", F_DrawTextExtColour, 10, 1},
    {"draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13, 1},
    {"draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour, 13, 1},
};

}  // namespace

void Text_RegisterFunctions()
{
    Function_AddTable(kEntries);
}
