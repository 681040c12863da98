// Values from requests reach the simulator's pages only escaped.
import { describe, expect, it } from 'vitest';
import { html, jsonForScript, Markup } from '../pages/layout';

describe('html', () => {
  it.each([
    ['<script>alert(1)</script>', '&lt;script&gt;alert(1)&lt;/script&gt;'],
    ['" onmouseover="x', '&quot; onmouseover=&quot;x'],
    ["'&'", '&#39;&amp;&#39;'],
    [42, '42'],
    [null, ''],
  ])('escapes %j', (value, expected) => {
    expect(html`<p title="${value}">${value}</p>`.value).toBe(`<p title="${expected}">${expected}</p>`);
  });

  it('keeps markup it built itself', () => {
    const items = ['a<b', 'c'].map((t) => html`<li>${t}</li>`);
    expect(html`<ul>${items}</ul>${new Markup('<hr>')}`.value).toBe('<ul><li>a&lt;b</li><li>c</li></ul><hr>');
  });
});

describe('jsonForScript', () => {
  it.each([
    ['</script><script>alert(1)</script>'],
    ['<!-- x'],
    ['a\u2028b\u2029c'],
    ['&lt;'],
  ])('writes %j so that no script or comment can open, and it reads back the same', (text) => {
    const written = jsonForScript({ text }).value;
    expect(written).not.toMatch(/[<>&\u2028\u2029]/);
    expect(JSON.parse(written)).toEqual({ text });
  });
});
