// HTML frame of the simulator's pages. Every value that comes from a request goes through
// `escapeHtml` (or `jsonForScript` inside a script) before it reaches the page.
import escapeHtml from 'escape-html';

export { escapeHtml };

/** Marks text that is already HTML, so `html` does not escape it again. */
export class Markup {
  constructor(readonly value: string) {}
  toString(): string {
    return this.value;
  }
}

type Interpolation = string | number | Markup | readonly Markup[] | null | undefined;

/** Template tag: interpolated values are escaped unless they are Markup. */
export function html(strings: TemplateStringsArray, ...values: Interpolation[]): Markup {
  let out = strings[0];
  values.forEach((value, i) => {
    if (value instanceof Markup) out += value.value;
    else if (Array.isArray(value)) out += value.map((m) => m.value).join('');
    else if (value !== null && value !== undefined) out += escapeHtml(String(value));
    out += strings[i + 1];
  });
  return new Markup(out);
}

/** JSON that is safe inside an inline <script>: no "</script>" or comment openers survive. */
export function jsonForScript(value: unknown): Markup {
  return new Markup(
    JSON.stringify(value)
      .replace(/</g, '\\u003c')
      .replace(/>/g, '\\u003e')
      .replace(/&/g, '\\u0026')
      .replace(/\u2028/g, '\\u2028')
      .replace(/\u2029/g, '\\u2029'),
  );
}

const STYLE = `
  :root { color-scheme: dark; }
  * { box-sizing: border-box; }
  body { margin: 0; min-height: 100vh; font: 15px/1.6 "Noto Sans CJK SC", "Noto Sans", system-ui, sans-serif;
         background: #1d140c; color: #f3e3c3; }
  main { max-width: 760px; margin: 0 auto; padding: 32px 24px; }
  h1 { font-size: 24px; color: #eeb23c; margin: 0 0 16px; }
  h2 { font-size: 18px; color: #ddb786; margin: 24px 0 8px; }
  a { color: #eeb23c; }
  code { font-family: ui-monospace, monospace; background: #2d2116; padding: 1px 4px; border-radius: 3px; word-break: break-all; }
  .card { background: #2a1d11; border: 1px solid #584c3b; border-radius: 8px; padding: 16px 20px; margin: 16px 0; }
  .muted { color: #a8957a; font-size: 13px; }
  button { font: inherit; padding: 8px 28px; border-radius: 20px; border: 0; cursor: pointer; margin-right: 12px; }
  button.primary { background: #ff7514; color: #fff; }
  button.secondary { background: #4a3a2a; color: #f3e3c3; }
  ul.plain { list-style: none; padding: 0; }
  ul.plain li { padding: 4px 0; border-bottom: 1px dashed #4a3a2a; }
`;

export function page(title: string, body: Markup): string {
  return `<!doctype html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>${STYLE}</style>
</head>
<body>
${body.value}
</body>
</html>
`;
}
