// A game scene for hours of play: plain WebGL that draws every frame and, every few seconds,
// builds a level (textured meshes: a texture of random pixels with its mipmaps and a vertex
// buffer each) and deletes the one before, as a three.js game does when it changes level. What a
// webview keeps of that churn is what grows over an evening; the memory soak measures it
// (bench/support/soak.ts). The page posts how far it got to SCENE_PATH as soon as its first level
// is built and then every half minute, each time with an id of its own, so that a runner showing
// the page in two programs can tell them apart and see that both drew as much.
import { html, jsonForScript, Markup } from './layout';

/** Where the scene posts {instance, levels, frames, meshes, error?}. */
export const SCENE_PATH = '/gamerun/scene';

/** One level's worth, and how often a new one replaces the last. */
export const SCENE = {
  meshes: 60,
  textureSize: 256,
  /** Triangles per mesh. */
  triangles: 400,
  levelMs: 3000,
  reportMs: 30_000,
  width: 480,
  height: 270,
} as const;

const SCRIPT = `
(function () {
  var scene = ${'${SCENE}'};
  var stats = { instance: Math.random().toString(36).slice(2, 10), levels: 0, frames: 0, meshes: 0 };
  window.gameScene = stats;
  function report() {
    return fetch(${'${PATH}'}, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(stats) }).catch(function () {});
  }
  var canvas = document.createElement('canvas');
  canvas.id = 'scene';
  canvas.width = scene.width;
  canvas.height = scene.height;
  canvas.style.cssText = 'position: fixed; right: 16px; bottom: 16px; border: 1px solid #444';
  document.body.append(canvas);
  var gl = canvas.getContext('webgl');
  if (!gl) {
    stats.error = 'no WebGL context';
    report();
    return;
  }
  function shader(type, source) {
    var s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    return s;
  }
  var program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER,
    'attribute vec3 position; attribute vec2 uv; uniform vec2 offset; varying vec2 v;' +
    'void main() { v = uv; gl_Position = vec4(position.xy * 0.25 + offset, position.z, 1.0); }'));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
    'precision mediump float; uniform sampler2D picture; varying vec2 v;' +
    'void main() { gl_FragColor = texture2D(picture, v); }'));
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
    stats.error = 'shaders: ' + gl.getProgramInfoLog(program);
    report();
    return;
  }
  gl.useProgram(program);
  var position = gl.getAttribLocation(program, 'position');
  var uv = gl.getAttribLocation(program, 'uv');
  var offset = gl.getUniformLocation(program, 'offset');
  gl.enableVertexAttribArray(position);
  gl.enableVertexAttribArray(uv);

  // Fast random bytes (xorshift): getRandomValues takes 64 KiB at a time.
  var seed = 2463534242;
  function fill(words) {
    for (var i = 0; i < words.length; i++) {
      seed ^= seed << 13; seed ^= seed >>> 17; seed ^= seed << 5;
      words[i] = seed;
    }
  }
  function mesh() {
    var size = scene.textureSize;
    var pixels = new Uint8Array(size * size * 4);
    fill(new Uint32Array(pixels.buffer));
    var texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, size, size, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    gl.generateMipmap(gl.TEXTURE_2D);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
    var count = scene.triangles * 3;
    // Small triangles scattered over the view: a scene's worth of geometry without a wall of overdraw.
    var vertices = new Float32Array(count * 5);
    var x = 0, y = 0;
    for (var v = 0; v < count; v++) {
      if (v % 3 === 0) { x = Math.random() * 4 - 2; y = Math.random() * 4 - 2; }
      vertices.set([x + Math.random() * 0.1, y + Math.random() * 0.1, Math.random(), Math.random(), Math.random()], v * 5);
    }
    var buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, vertices, gl.STATIC_DRAW);
    return { texture: texture, buffer: buffer, count: count, x: Math.random() * 1.5 - 0.75, y: Math.random() * 1.5 - 0.75 };
  }
  var level = [];
  function buildLevel() {
    var next = [];
    for (var i = 0; i < scene.meshes; i++) next.push(mesh());
    level.forEach(function (m) { gl.deleteBuffer(m.buffer); gl.deleteTexture(m.texture); });
    level = next;
    stats.levels++;
    stats.meshes += next.length;
  }
  function frame(time) {
    gl.clearColor(0.05, 0.05, 0.1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    var turn = time / 1000;
    level.forEach(function (m, k) {
      gl.bindBuffer(gl.ARRAY_BUFFER, m.buffer);
      gl.vertexAttribPointer(position, 3, gl.FLOAT, false, 20, 0);
      gl.vertexAttribPointer(uv, 2, gl.FLOAT, false, 20, 12);
      gl.bindTexture(gl.TEXTURE_2D, m.texture);
      gl.uniform2f(offset, m.x + 0.1 * Math.sin(turn + k), m.y + 0.1 * Math.cos(turn + k));
      gl.drawArrays(gl.TRIANGLES, 0, m.count);
    });
    stats.frames++;
    requestAnimationFrame(frame);
  }
  buildLevel();
  report();
  setInterval(buildLevel, scene.levelMs);
  setInterval(report, scene.reportMs);
  requestAnimationFrame(frame);
})();
`;

/** The scene's canvas and script, for the game page. */
export function gameScene(): Markup {
  const script = SCRIPT.replace('${SCENE}', jsonForScript(SCENE).value).replace('${PATH}', jsonForScript(SCENE_PATH).value);
  return html`<script>${new Markup(script)}</script>`;
}
