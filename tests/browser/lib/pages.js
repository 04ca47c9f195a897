'use strict';
// What a test reads off the page the browser shows: the document's own view
// of its type, and the parts of Quelvar's pages that carry a result.
const assert = require('assert/strict');

// The navigation's answer and the document chromium built from it.
async function documentOf(page, response) {
  assert.ok(response, `no response for ${page.url()}`);
  const shown = await page.evaluate(() => ({
    contentType: document.contentType,
    title: document.title,
  }));
  // The media type alone: a charset parameter may follow it.
  const header = (response.headers()['content-type'] || '').split(';')[0].trim();
  return { status: response.status(), header, ...shown };
}

// Asserts that the answer is an XML document that chromium took as one, and
// gives it as chromium's own XML parser reads the body: a tree of
// { name, text, children }. (The page's DOM is chromium's XML viewer, not the
// document, so the body is parsed again with the page's DOMParser.)
async function expectXml(page, response, what) {
  const doc = await documentOf(page, response);
  assert.equal(doc.header, 'text/xml', `${what}: Content-Type`);
  assert.equal(doc.contentType, 'text/xml', `${what}: the document chromium made`);
  const body = await response.text();
  const tree = await page.evaluate((text) => {
    const parsed = new DOMParser().parseFromString(text, 'text/xml');
    const error = parsed.querySelector('parsererror');
    if (error) return { error: error.textContent };
    const walk = (node) => ({
      name: node.nodeName,
      text: node.textContent,
      children: Array.from(node.children, walk),
    });
    return walk(parsed.documentElement);
  }, body);
  assert.ok(!tree.error, `${what}: not well-formed XML: ${tree.error}\n${body}`);
  assert.equal(tree.name, 'response', `${what}: root element`);
  return tree;
}

// The child elements of an XML tree node with the given name.
function childrenNamed(node, name) {
  return node.children.filter((child) => child.name === name);
}

// The one child element with the given name.
function child(node, name) {
  const found = childrenNamed(node, name);
  assert.equal(found.length, 1, `<${node.name}> has ${found.length} <${name}> children`);
  return found[0];
}

// The message of an XML message page: it travels in the diagnostics
// element's info child.
function xmlInfo(tree) {
  return child(child(tree, 'diagnostics'), 'info').text;
}

async function expectHtml(page, response, what, title) {
  const doc = await documentOf(page, response);
  assert.equal(doc.header, 'text/html', `${what}: Content-Type`);
  assert.equal(doc.contentType, 'text/html', `${what}: the document chromium made`);
  if (title !== undefined) assert.equal(doc.title, title, `${what}: title`);
  return doc;
}

// The message of an HTML message or authentication page.
function htmlMessage(page) {
  return page.evaluate(() => {
    const cell = document.querySelector('td#Message');
    return cell ? cell.textContent : null;
  });
}

module.exports = { documentOf, expectXml, expectHtml, child, childrenNamed, xmlInfo, htmlMessage };
