#pragma once
// Functions the browser runs in pages (BrowserControl::RunPageFunction). They
// run in the browser's own script world, so the page's scripts can neither
// see them nor change what they keep there, and every value reaches them as
// an argument. The page observer is the web process extension's
// (webprocess/page_extension.cpp).

namespace velnor::page_scripts {

// Arguments: property (a style property name), value.
inline constexpr const char* kSetBodyStyle = "if (document.body) document.body.style[property] = value;";

// The document's title as the page has it now.
inline constexpr const char* kDocumentTitle = "return document.title;";

// Brings the page's window forward for keyboard input.
inline constexpr const char* kFocusWindow = "window.focus();";

// Whether a form field of the page holds what the user put in: a value,
// a tick or a choice other than the one the page came with, or text in an
// editable element the page did not start with. Looked at when asked, so the
// page pays nothing for it meanwhile.
inline constexpr const char* kHoldsTypedText = R"JS(
for (const field of document.querySelectorAll('input, textarea, select')) {
  if (field.type === 'checkbox' || field.type === 'radio') {
    if (field.checked !== field.defaultChecked) return true;
  } else if (field.tagName === 'SELECT') {
    for (const option of field.options) if (option.selected !== option.defaultSelected) return true;
  } else if (field.type !== 'hidden' && field.value !== field.defaultValue) {
    return true;
  }
}
return document.activeElement !== null && document.activeElement.isContentEditable;
)JS";

// Ends the page's full screen, as the page's own exitFullscreen() does.
inline constexpr const char* kLeaveFullScreen = "if (document.fullscreenElement) document.exitFullscreen();";

}  // namespace velnor::page_scripts

namespace velnor::page_scripts {

// Removes the marks of the previous pass, then marks every occurrence of
// `text` in the body, ignoring case, inside longer words too, from the start
// of the body to its end, and leaves the view on the last one; an empty text
// only removes the marks. Occurrences may run across inline elements; a
// line break between blocks ends an occurrence. Matches are found on a
// snapshot of the text, so the pass always ends. The marks are remembered in
// this script world, where the page cannot see or change the list. Returns
// the number of marks made.
// Argument: text.
inline constexpr const char* kHighlight = R"JS(
const previous = globalThis.velnorHighlightMarks || [];
globalThis.velnorHighlightMarks = [];
const unwrapped = new Set();
for (const mark of previous) {
  const parent = mark.parentNode;
  if (!parent || !mark.isConnected) continue;
  while (mark.firstChild) parent.insertBefore(mark.firstChild, mark);
  parent.removeChild(mark);
  unwrapped.add(parent);
}
// The text the marks split is one text again.
for (const parent of unwrapped) if (parent.isConnected) parent.normalize();
const body = document.body;
if (!body || typeof text !== 'string' || text.length === 0) return 0;
const skipped = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'TEXTAREA', 'TITLE', 'SELECT', 'OPTION']);
const blocks = new Set(['ADDRESS', 'ARTICLE', 'ASIDE', 'BLOCKQUOTE', 'BODY', 'CAPTION', 'CENTER', 'DD', 'DIV',
  'DL', 'DT', 'FIELDSET', 'FIGCAPTION', 'FIGURE', 'FOOTER', 'FORM', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HEADER',
  'HR', 'LI', 'MAIN', 'NAV', 'OL', 'P', 'PRE', 'SECTION', 'TABLE', 'TBODY', 'TD', 'TFOOT', 'TH', 'THEAD', 'TR', 'UL']);
const blockOf = new Map();
const blockAncestor = (element) => {
  const seen = [];
  let at = element;
  let found = body;
  while (at && at !== body) {
    if (blockOf.has(at)) { found = blockOf.get(at); break; }
    seen.push(at);
    if (blocks.has(at.tagName)) { found = at; break; }
    at = at.parentElement;
  }
  for (const e of seen) blockOf.set(e, found);
  return found;
};
const nodes = [];
const starts = [];
let joined = '';
let lastBlock = null;
let pendingBreak = false;
const walker = document.createTreeWalker(body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
  acceptNode: (node) => (node.nodeType === 1 && skipped.has(node.tagName)) ? NodeFilter.FILTER_REJECT
                                                                          : NodeFilter.FILTER_ACCEPT,
});
for (let node = walker.nextNode(); node; node = walker.nextNode()) {
  if (node.nodeType === 1) {
    if (node.tagName === 'BR' || blocks.has(node.tagName)) pendingBreak = true;
    continue;
  }
  if (node.data.length === 0) continue;
  const block = blockAncestor(node.parentElement);
  if (nodes.length > 0 && (pendingBreak || block !== lastBlock)) joined += '\n';
  pendingBreak = false;
  lastBlock = block;
  nodes.push(node);
  starts.push(joined.length);
  joined += node.data;
}
if (nodes.length === 0) return 0;
const pattern = new RegExp(text.replace(/[.*+?^${}()|[\]\\\/]/g, '\\$&'), 'giu');
const matches = [];
for (const match of joined.matchAll(pattern)) {
  if (match[0].length === 0) break;
  matches.push([match.index, match.index + match[0].length]);
}
if (matches.length === 0) return 0;
// The text node holding position `at` (as a start, or as an end).
const locate = (at, asEnd) => {
  let low = 0;
  let high = nodes.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (starts[mid] < at || (!asEnd && starts[mid] === at)) low = mid; else high = mid - 1;
  }
  return [nodes[low], at - starts[low]];
};
// From the last occurrence back to the first: wrapping one never moves the
// text positions of those before it.
// One range, moved from match to match: every live range is kept up to date
// by the engine on each change, so a range per match would cost the square.
const range = document.createRange();
const made = [];
let last = null;
for (let i = matches.length - 1; i >= 0; --i) {
  const [startNode, startOffset] = locate(matches[i][0], false);
  const [endNode, endOffset] = locate(matches[i][1], true);
  range.setStart(startNode, startOffset);
  range.setEnd(endNode, endOffset);
  const mark = document.createElement('span');
  mark.setAttribute('style', 'background-color: yellow; font-weight: bolder;');
  mark.appendChild(range.extractContents());
  range.insertNode(mark);
  made.push(mark);
  if (!last) last = mark;
}
globalThis.velnorHighlightMarks = made;
range.detach();
last.scrollIntoView(true);
return matches.length;
)JS";

}  // namespace velnor::page_scripts
