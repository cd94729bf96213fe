// The reference side of the engine's conformance test: parse5, a parser that
// follows the HTML standard closely, with scripting on like Folioweld's engine
// (<noscript> content is raw text).
//
//   node compare.mjs page1.html page2.html ...
//
// Each page is read as UTF-8 (the test has already decoded it as the engine
// does). Prints JSON: {"bodies": [body markup of each page], "joined": the
// outerHTML of an empty page to whose body every page's body markup was
// appended, parsed as a fragment in the context of <body>}.
import { readFileSync } from 'node:fs';
import { parse, parseFragment, serialize, serializeOuter } from 'parse5';

const options = { scriptingEnabled: true };

function child(node, name) {
    return node.childNodes.find((n) => n.nodeName === name);
}

// The <body>, or the <frameset> of a frameset page, as browsers report it.
function bodyOf(document) {
    const html = child(document, 'html');
    return child(html, 'body') ?? child(html, 'frameset');
}

const result = parse('', options);
const resultBody = bodyOf(result);
const bodies = [];
for (const path of process.argv.slice(2)) {
    const page = parse(readFileSync(path, 'utf8'), options);
    const markup = serialize(bodyOf(page));
    bodies.push(markup);
    const fragment = parseFragment(resultBody, markup, options);
    for (const node of [...fragment.childNodes]) {
        node.parentNode = resultBody;
        resultBody.childNodes.push(node);
    }
}
process.stdout.write(JSON.stringify({ bodies, joined: serializeOuter(child(result, 'html')) }));
