// Writes standin_bases.hpp: for each named WebView2 interface a class
// NotImplemented_<Interface> that answers every method of the interface and of
// its bases (IUnknown's three aside) with E_NOTIMPL, so that a stand-in class
// writes only the methods it really stands in for. Read from the SDK's own
// WebView2.h at build time, so the classes follow whatever SDK the build pins.
//
// node generate_not_implemented.mjs <WebView2.h> <output header> <Interface>...
import { readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { dirname } from "node:path";

const [headerPath, outputPath, ...wanted] = process.argv.slice(2);
if (!headerPath || !outputPath || wanted.length === 0) {
  console.error("usage: generate_not_implemented.mjs <WebView2.h> <output header> <Interface>...");
  process.exit(2);
}

const header = readFileSync(headerPath, "utf8").replace(/\r\n?/g, "\n");

// The C++ form of each interface, as MIDL writes it:
//     MIDL_INTERFACE("...")
//     ICoreWebView2Foo : public Base
//     {
//     public:
//         virtual /* [propget] */ HRESULT STDMETHODCALLTYPE get_Bar(
//             /* [retval][out] */ BOOL *bar) = 0;
//     };
const interfaces = new Map();
const interfacePattern = /MIDL_INTERFACE\("[^"]*"\)\s*(\w+)\s*:\s*public\s+(\w+)\s*\{\s*public:([\s\S]*?)\n\s*\};/g;
const methodPattern = /virtual\s+((?:\/\*[\s\S]*?\*\/\s*)*)([\w\s*]+?)\s+STDMETHODCALLTYPE\s+(\w+)\s*\(([\s\S]*?)\)\s*=\s*0\s*;/g;

const withoutComments = (text) => text.replace(/\/\*[\s\S]*?\*\//g, " ");
const tidy = (text) =>
  withoutComments(text)
    .replace(/\s+/g, " ")
    .replace(/\s*,\s*/g, ", ")
    .replace(/\(\s+/g, "(")
    .replace(/\s+\)/g, ")")
    .trim();

for (const match of header.matchAll(interfacePattern)) {
  const [, name, base, body] = match;
  const methods = [];
  for (const method of body.matchAll(methodPattern)) {
    const returnType = tidy(method[2]);
    let parameters = tidy(method[4]);
    if (parameters === "void") parameters = "";
    methods.push({ returnType, name: method[3], parameters });
  }
  if (interfaces.has(name)) throw new Error(`${name} is declared twice in ${headerPath}`);
  interfaces.set(name, { base, methods });
}

// The interface and its bases, the interface first, IUnknown not among them.
function chainOf(name) {
  const chain = [];
  for (let current = name; current !== "IUnknown"; ) {
    const found = interfaces.get(current);
    if (!found) throw new Error(`${current} (in the chain of ${name}) is not declared in ${headerPath}`);
    chain.push(current);
    current = found.base;
  }
  return chain;
}

const lines = [
  "// Generated from the WebView2 SDK's WebView2.h by generate_not_implemented.mjs; do not edit.",
  "#pragma once",
  "",
  "#include <windows.h>",
  "",
  '#include "WebView2.h"',
  "",
  "// The generated methods name their parameters as the SDK does and use none.",
  "#pragma GCC diagnostic push",
  '#pragma GCC diagnostic ignored "-Wunused-parameter"',
  "",
  "namespace helmark::win32::standin {",
];

for (const name of [...new Set(wanted)]) {
  const chain = chainOf(name);
  lines.push("");
  lines.push(`// ${name}: every method answers E_NOTIMPL until a stand-in overrides it.`);
  lines.push(`class NotImplemented_${name} : public ${name} {`);
  lines.push(" public:");
  lines.push("  // Whether QueryInterface should hand out this object for the IID: the");
  lines.push("  // interface itself or one of its bases.");
  lines.push("  static bool offers(REFIID iid) {");
  const iids = [...chain.map((interfaceName) => `IID_${interfaceName}`), "IID_IUnknown"];
  lines.push(`    return ${iids.map((iid) => `IsEqualIID(iid, ${iid})`).join(" ||\n           ")};`);
  lines.push("  }");
  const seen = new Set();
  // Base methods first, in vtable order.
  for (const interfaceName of [...chain].reverse()) {
    for (const method of interfaces.get(interfaceName).methods) {
      const key = `${method.name}(${method.parameters})`;
      if (seen.has(key)) continue;
      seen.add(key);
      const result = method.returnType === "HRESULT" ? "E_NOTIMPL" : `${method.returnType}{}`;
      lines.push(
        `  ${method.returnType} STDMETHODCALLTYPE ${method.name}(${method.parameters}) override { return ${result}; }`,
      );
    }
  }
  lines.push("};");
}

lines.push("");
lines.push("}  // namespace helmark::win32::standin");
lines.push("");
lines.push("#pragma GCC diagnostic pop");
lines.push("");

mkdirSync(dirname(outputPath), { recursive: true });
writeFileSync(outputPath, lines.join("\n"));
