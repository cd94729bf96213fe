// The reference side of the engine's differential test: parse5 parses each
// document of a JSON array (read from the file named on the command line) as
// a whole page with scripting on, and prints a JSON array of the outerHTML of
// each page's root element.
//
//   node soup.mjs documents.json
import { readFileSync } from 'node:fs';
import { parse, serializeOuter } from 'parse5';

const options = { scriptingEnabled: true };
const documents = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const pages = documents.map((text) => {
    const page = parse(text, options);
    return serializeOuter(page.childNodes.find((node) => node.nodeName === 'html'));
});
process.stdout.write(JSON.stringify(pages));
