// What the stand-in game page asks of the webview it runs in, as web games do: sound as soon as
// the game starts, its media formats, the keyboard, the right mouse button, fullscreen. Every
// finding goes into `window.gameProbe` (read by the tests) and onto the page (seen in pictures).
// The page starts nothing that reaches the network by itself: the clip loads only when asked, and
// each key the game gets is reported to KEYS_PATH. Served without its opening sound it is a still
// page: nothing then runs in it until the player acts (the idle benchmark measures it so).
import { html, Markup } from './layout';

/** Media types a web game uses, by what they are. */
export const MEDIA_TYPES: Readonly<Record<string, string>> = {
  'H.264/AAC in MP4': 'video/mp4; codecs="avc1.42E01E, mp4a.40.2"',
  'AAC in MP4': 'audio/mp4; codecs="mp4a.40.2"',
  MP3: 'audio/mpeg',
  'Ogg Vorbis': 'audio/ogg; codecs="vorbis"',
  'Ogg Opus': 'audio/ogg; codecs="opus"',
  'WebM VP8/Vorbis': 'video/webm; codecs="vp8, vorbis"',
  'WebM VP9/Opus': 'video/webm; codecs="vp9, opus"',
  WAV: 'audio/wav; codecs="1"',
};

/** Where the game page reports each key it gets: {key, focus} (document.hasFocus()). */
export const KEYS_PATH = '/gamerun/keys';

/** Path of the opening clip on the web host. */
export const CLIP_PATH = '/media/opening.mp4';

const SCRIPT = `
(function () {
  var probe = {
    loadedAt: Date.now() + '-' + Math.random().toString(36).slice(2),
    sound: {},
    canPlay: {},
    keys: [],
    focus: { atLoad: document.hasFocus(), events: [] },
    buttons: [],
    contextMenus: 0,
    wheels: 0,
    fullscreen: []
  };
  window.gameProbe = probe;
  function show(id, text) { var el = document.getElementById(id); if (el) el.textContent = text; }

  // Sound: the game makes its audio context as it starts and plays a (very quiet) tone at once.
  // Without it no audio context is made at all: a running one renders silence all the time.
  if (!${'${SOUND}'}) {
    probe.sound.off = true;
    show('sound', 'off');
  } else try {
    var audio = new (window.AudioContext || window.webkitAudioContext)();
    var tone = audio.createOscillator();
    var gain = audio.createGain();
    gain.gain.value = 0.001;
    tone.connect(gain);
    gain.connect(audio.destination);
    tone.start();
    probe.sound.atStart = audio.state;
    audio.onstatechange = function () { show('sound', audio.state); };
    setTimeout(function () {
      probe.sound.later = audio.state;
      probe.sound.clock = audio.currentTime;
      show('sound', audio.state + ' (' + audio.currentTime.toFixed(2) + ' s)');
    }, 1500);
    show('sound', audio.state);
  } catch (error) {
    probe.sound.error = String(error);
    show('sound', String(error));
  }

  var media = document.createElement('video');
  var types = ${'${TYPES}'};
  Object.keys(types).forEach(function (name) { probe.canPlay[name] = media.canPlayType(types[name]); });
  show('formats', Object.keys(types).map(function (name) { return name + ': ' + (probe.canPlay[name] || '-'); }).join(', '));

  // The opening clip, with its sound, started by the game rather than by a click.
  probe.playClip = function () {
    return new Promise(function (done) {
      var video = document.getElementById('clip');
      var result = { events: [] };
      var finish = function (why) {
        result.end = why;
        result.currentTime = video.currentTime;
        result.width = video.videoWidth;
        result.height = video.videoHeight;
        var quality = video.getVideoPlaybackQuality ? video.getVideoPlaybackQuality() : null;
        result.frames = quality ? quality.totalVideoFrames : null;
        result.audioTracks = video.audioTracks ? video.audioTracks.length : null;
        result.error = video.error ? video.error.code + ' ' + video.error.message : null;
        show('clip-state', why + ' at ' + video.currentTime.toFixed(2) + ' s');
        done(result);
      };
      ['loadedmetadata', 'playing', 'ended', 'error'].forEach(function (type) {
        video.addEventListener(type, function () { result.events.push(type); });
      });
      video.addEventListener('ended', function () { finish('ended'); });
      video.addEventListener('error', function () { finish('error'); });
      video.muted = false;
      video.src = ${'${CLIP}'};
      video.play().then(function () { result.play = 'started'; }, function (error) { result.play = error.name; finish('refused'); });
    });
  };

  document.addEventListener('keydown', function (event) {
    probe.keys.push(event.key);
    show('keys', probe.keys.join(' '));
    // Told to the platform as well: what has the keyboard can be checked without reaching into the page.
    navigator.sendBeacon(${'${KEYS}'}, JSON.stringify({ key: event.key, focus: document.hasFocus() }));
  });
  window.addEventListener('focus', function () { probe.focus.events.push('focus'); show('focus', 'focus'); });
  window.addEventListener('blur', function () { probe.focus.events.push('blur'); show('focus', 'blur'); });
  show('focus', probe.focus.atLoad ? 'focus' : 'no focus');
  document.addEventListener('contextmenu', function () {
    probe.contextMenus += 1;
    show('context-menus', String(probe.contextMenus));
  });
  document.addEventListener('mousedown', function (event) { probe.buttons.push(event.button); });
  document.addEventListener('wheel', function () { probe.wheels += 1; }, { passive: true });
  probe.view = function () {
    return { width: window.innerWidth, height: window.innerHeight, ratio: window.devicePixelRatio,
             fullscreen: !!document.fullscreenElement };
  };
  document.addEventListener('fullscreenchange', function () {
    probe.fullscreen.push(probe.view());
    show('fullscreen-state', document.fullscreenElement ? 'fullscreen' : 'window');
  });
  document.getElementById('enter-fullscreen').addEventListener('click', function () {
    document.documentElement.requestFullscreen().catch(function (error) { probe.fullscreen.push({ error: error.name }); });
  });
  document.getElementById('leave-fullscreen').addEventListener('click', function () {
    if (document.fullscreenElement) document.exitFullscreen();
  });
  document.getElementById('next-stage').addEventListener('click', function () {
    var next = new URL(location.href);
    next.searchParams.set('stage', String(Number(next.searchParams.get('stage') || '1') + 1));
    location.assign(next.href);
  });
})();
`;

/**
 * The checks panel with its script; `stage` is the page's own stage number (from its query);
 * `sound`: whether the game plays its opening tone (and makes its audio context) as it starts.
 */
export function gameChecks(stage: string, { sound }: { sound: boolean }): Markup {
  const script = SCRIPT.replace('${TYPES}', JSON.stringify(MEDIA_TYPES)).replace('${CLIP}', JSON.stringify(CLIP_PATH))
    .replace('${KEYS}', JSON.stringify(KEYS_PATH)).replace('${SOUND}', JSON.stringify(sound));
  return html`<style>
  #checks { position: fixed; top: 12px; right: 12px; width: 320px; margin: 0; font-size: 12px; line-height: 1.5; }
  #checks p { margin: 4px 0; }
  #checks input { width: 130px; font: inherit; }
  #checks button { padding: 2px 12px; margin-right: 6px; }
  #checks video { display: block; background: #000; }
</style>
<section class="card" id="checks">
  <p>关卡：<code id="stage">${stage}</code> <button id="next-stage" class="secondary">下一关</button></p>
  <p>声音：<code id="sound">-</code></p>
  <p>格式：<code id="formats">-</code></p>
  <p>片头：<code id="clip-state">未播放</code></p>
  <video id="clip" width="160" height="120" playsinline></video>
  <p>焦点：<code id="focus">-</code> 按键：<code id="keys"></code> 右键：<code id="context-menus">0</code></p>
  <p><input id="chat" placeholder="聊天" autocomplete="off"> <input id="chat-copy" placeholder="粘贴到这里" autocomplete="off"></p>
  <p><button id="enter-fullscreen" class="primary">全屏</button><button id="leave-fullscreen" class="secondary">退出全屏</button>
     <code id="fullscreen-state">window</code></p>
</section>
<script>${new Markup(script)}</script>`;
}
