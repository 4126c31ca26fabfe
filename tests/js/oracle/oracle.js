// Test oracle: reads one input line per case and prints the language's own
// answer for it, one line per case. Run as: node oracle.js <mode> <input>.
'use strict';
const fs = require('fs');
const [mode, input] = process.argv.slice(2);
const lines = fs.readFileSync(input, 'utf8').split('\n').filter((l) => l.length > 0);
const out = [];

function fromBits(hex) {
    const b = Buffer.from(hex, 'hex');
    return b.readDoubleBE(0);
}
function bits(x) {
    if (Number.isNaN(x)) return 'NaN';
    const b = Buffer.alloc(8);
    b.writeDoubleBE(x, 0);
    return b.toString('hex');
}

// Named values of the comparison tables (the C++ side builds the same).
function value(name) {
    switch (name) {
    case 'undefined': return undefined;
    case 'null': return null;
    case 'true': return true;
    case 'false': return false;
    case 'objValueOf5': return { valueOf() { return 5; } };
    case 'objToStringAbc': return { valueOf() { return {}; }, toString() { return 'abc'; } };
    case 'objPlain': return {};
    default:
        if (name.startsWith('s:')) return name.slice(2);
        return Number(name);
    }
}

// Callbacks of the library tables (the C++ side registers the same).
function add(a, b) { return a + b; }
function desc(a, b) { return b - a; }
function isOdd(x) { return x % 2 === 1; }
function twice(x) { return 2 * x; }
function half() { return 0.5; }
function show(v) {
    if (Array.isArray(v)) {
        const parts = [];
        for (let i = 0; i < v.length; i++) parts.push(i in v ? show(v[i]) : '<hole>');
        return '[' + parts.join(',') + ']';
    }
    if (typeof v === 'string') return JSON.stringify(v);
    if (typeof v === 'number') return Object.is(v, -0) ? '-0' : String(v);
    if (typeof v === 'function') return 'function';
    if (v !== null && typeof v === 'object') return '{' + Object.keys(v).map((k) => k + ':' + show(v[k])).join(',') + '}';
    return String(v);
}

for (const line of lines) {
    switch (mode) {
    case 'number_text':
        out.push(String(fromBits(line)));
        break;
    case 'to_number':
        out.push(bits(Number(JSON.parse(line))));
        break;
    case 'int32': {
        const x = fromBits(line);
        out.push(`${x | 0} ${x >>> 0}`);
        break;
    }
    case 'parse_int': {
        const [text, radix] = JSON.parse(line);
        out.push(bits(radix === null ? parseInt(text) : parseInt(text, radix)));
        break;
    }
    case 'parse_float':
        out.push(bits(parseFloat(JSON.parse(line))));
        break;
    case 'compare': {
        const [a, b] = line.split('|');
        const x = value(a), y = value(b);
        // loose, strict, less-than, typeof of the left value
        out.push(`${x == y ? 1 : 0} ${x === y ? 1 : 0} ${x < y ? 1 : 0} ${typeof x}`);
        break;
    }
    case 'error_tostring': {
        const [kind, message, name] = JSON.parse(line);
        const e = message === null ? new globalThis[kind]() : new globalThis[kind](message);
        if (name !== null) e.name = name;
        out.push(JSON.stringify(e.toString()));
        break;
    }
    case 'eval':
        try {
            out.push(show(eval(line)));
        } catch (e) {
            out.push('throw:' + e.name + ':' + e.message);
        }
        break;
    default:
        throw new Error('unknown mode ' + mode);
    }
}
process.stdout.write(out.join('\n') + '\n');
