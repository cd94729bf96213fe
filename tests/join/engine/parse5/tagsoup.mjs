// The reference side of the engine's tag-soup test: parse5, scripting on as in a
// browser. Reads one JSON array per line on stdin, holding a whole page, and answers
// each with one line, an array holding the parsed document's markup
// (its doctype, comments and <html> element, as the engine's serializer writes
// them). One process serves the whole run.
import { createInterface } from 'node:readline';
import { parse, serialize } from 'parse5';

const lines = createInterface({ input: process.stdin, crlfDelay: Infinity });
for await (const line of lines) {
    process.stdout.write(JSON.stringify([serialize(parse(JSON.parse(line)[0]))]) + '\n');
}
