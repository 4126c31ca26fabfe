// Call checks of a package source: names against the built-ins, the
// package's scripts and its extension functions; counts against built-ins
// that read a fixed number of arguments (the compiler's helpers aside).
#include "call_check.h"

#include <algorithm>
#include <set>

namespace pkgbuild {

namespace {

std::set<std::string> PackageFunctions(const PackageBuilder& package)
{
    std::set<std::string> names;
    for (const Script& s : package.scripts)
        names.insert(s.name);
    for (const ExtensionPackage& e : package.extensions)
        for (const ExtensionFile& f : e.files)
            for (const ExtensionFunction& fn : f.functions)
                names.insert(fn.name);
    return names;
}

// The compiler's own helpers (`@@new@@`, `@@NewArray@@`, `@@NewObject@@`,
// ...) take what the construct they serve needs, whatever count their table
// row gives.
bool CompilerHelper(const std::string& name)
{
    return name.size() > 4 && name.compare(0, 2, "@@") == 0 && name.compare(name.size() - 2, 2, "@@") == 0;
}

// Built-ins whose table row keeps a count other than the one they read: the
// warning is about what the call gives the built-in.
int32_t CountRead(const std::string& name, int32_t registered)
{
    static const std::pair<const char*, int32_t> kRead[] = {
        {"skeleton_attachment_create", 8}, {"skeleton_skin_get", 0}, {"skeleton_skin_set", 1}};
    for (const auto& [builtin, count] : kRead)
        if (name == builtin)
            return count;
    return registered;
}

std::string Arguments(int32_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

}  // namespace

std::vector<CallFinding> Source_CheckCalls(const PackageBuilder& package, const BuiltinLookup& builtins)
{
    std::set<std::string> own = PackageFunctions(package);
    std::vector<CallFinding> findings;
    for (const CodeBody& body : package.codes) {
        for (const NameUse& call : body.functions) {
            // A script or extension function of the package hides a built-in
            // of the same name, as it does when the program resolves calls.
            if (own.count(call.name) != 0)
                continue;
            int32_t count = -1;
            if (!builtins(call.name, &count)) {
                findings.push_back({call.line, true,
                                    "unknown function " + call.name + " (in " + body.name +
                                        "): no built-in, script or extension function has that name"});
                continue;
            }
            count = CountRead(call.name, count);
            if (count >= 0 && count != call.arguments && !CompilerHelper(call.name)) {
                findings.push_back({call.line, false,
                                    "warning: " + call.name + " takes " + Arguments(count) + "; this call passes " +
                                        std::to_string(call.arguments)});
            }
        }
    }
    std::stable_sort(findings.begin(), findings.end(),
                     [](const CallFinding& a, const CallFinding& b) { return a.line < b.line; });
    return findings;
}

}  // namespace pkgbuild
