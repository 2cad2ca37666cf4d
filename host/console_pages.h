// The admin console's page for the main window, its style sheet and its script.
// Served as they are; the page's {{...}} markers are replaced by HTML-escaped values.
// Kept free of external assets: the console must work on a machine without internet.
#pragma once

#include <string_view>

namespace quarvo::console_pages {

// The console's only page. FillPage in the console replaces {{CAPTION}}, {{ACESSOS}}, {{PASTA}}
// and {{NOME}} with HTML-escaped values, and {{CAPTION}} appears twice, once in the title and once
// in the heading. The element ids (caption, acessos, offline, log, pastaPrograma, nomeComputador)
// are the ones the script looks up, so renaming one here silently stops its updates. The log
// section starts empty and is filled only by the script. The style sheet and script are separate
// same-origin files because the console's Content-Security-Policy allows no inline code.
inline constexpr std::string_view kMainHtml = R"HTML(<!DOCTYPE html>
<html lang="pt-BR">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{CAPTION}}</title>
<link rel="stylesheet" href="/console.css">
<script src="/console.js" defer></script>
</head>
<body>
<main class="window">
  <header class="titlebar"><h1 id="caption">{{CAPTION}}</h1></header>
  <section class="toolbar">
    <label for="acessos" id="label1">Qtd. de acessos ao banco de dados</label>
    <output id="acessos" class="counter">{{ACESSOS}}</output>
    <span id="offline" class="offline" hidden>Sem conexão com o servidor</span>
  </section>
  <section id="log" class="memo" tabindex="0" aria-live="polite" aria-label="Log"
           title="Clique duas vezes para limpar"></section>
  <footer class="statusbar">
    <span id="pastaPrograma" class="panel panel1">{{PASTA}}</span>
    <span id="nomeComputador" class="panel panel2">Nome desse computador: {{NOME}}</span>
  </footer>
</main>
</body>
</html>
)HTML";

// Uses no external fonts or images, so it must stay self-contained. The .memo box takes the
// remaining height through flex: 1 and keeps the line breaks that the script produces from
// carriage returns, via pre-wrap. The body.disconnected rule dims the log and counter while the
// script's setConnected marks the server unreachable, and the hidden offline label appears at the
// toolbar's right edge.
inline constexpr std::string_view kCss = R"CSS(
:root {
  --bg: #0d1b26; --panel: #132a3a; --edge: #1f4a63; --text: #d8eef7;
  --accent: #2ec4d6; --muted: #7fa3b5; --memo: #08131b;
}
* { box-sizing: border-box; }
html, body { height: 100%; margin: 0; }
body {
  background: var(--bg); color: var(--text);
  font: 14px "Segoe UI", Tahoma, "DejaVu Sans", sans-serif;
}
.window { display: flex; flex-direction: column; height: 100%; min-height: 328px; }
.titlebar { background: var(--panel); border-bottom: 2px solid var(--accent); padding: 8px 12px; }
.titlebar h1 { margin: 0; font-size: 16px; font-weight: 600; color: var(--accent); }
.toolbar { display: flex; align-items: center; gap: 12px; padding: 10px 12px; }
.counter {
  min-width: 8em; padding: 3px 8px; text-align: right; background: var(--memo);
  border: 1px solid var(--edge); font-variant-numeric: tabular-nums;
}
.offline { color: #ffb347; margin-left: auto; }
.memo {
  flex: 1; overflow-y: scroll; margin: 0 12px 8px; padding: 4px 6px;
  background: var(--memo); border: 1px solid var(--edge);
  font: 13px "Courier New", Courier, "DejaVu Sans Mono", monospace;
  white-space: pre-wrap; overflow-wrap: anywhere; cursor: default;
}
.memo:focus { outline: 1px solid var(--accent); }
.statusbar { display: flex; background: var(--panel); border-top: 1px solid var(--edge); }
.panel { padding: 3px 8px; border-right: 1px solid var(--edge); white-space: nowrap;
         overflow: hidden; text-overflow: ellipsis; color: var(--muted); }
.panel1 { flex: 0 1 auto; min-width: 200px; }
.panel2 { flex: 1 1 auto; min-width: 120px; }
body.disconnected .memo, body.disconnected .counter { opacity: 0.6; }
)CSS";

// Runs two loops. followLog long-polls /api/log with the last generation and position. The server
// holds each request until lines arrive or its wait ends, so the loop asks again at once. When the
// generation changes, as after a clear, showLines empties the view before appending. It scrolls to
// the end only if the view was within 8 pixels of the bottom. A failed poll marks the page offline
// and retries after 2 seconds. keepStateFresh reads /api/state every second. A double-click posts
// the clear with the X-Quarvo-Console header, which the server demands on any non-GET request.
inline constexpr std::string_view kJs = R"JS('use strict';
(() => {
  const logView = document.getElementById('log');
  const caption = document.getElementById('caption');
  const acessos = document.getElementById('acessos');
  const pasta = document.getElementById('pastaPrograma');
  const nome = document.getElementById('nomeComputador');
  const offline = document.getElementById('offline');

  let generation = 0;
  let next = 0;

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  function setConnected(connected) {
    offline.hidden = connected;
    document.body.classList.toggle('disconnected', !connected);
  }

  // A carriage return inside a log line is a line break of that line.
  function lineElement(text) {
    const div = document.createElement('div');
    div.className = 'line';
    div.textContent = text.replace(/\r\n?/g, '\n');
    return div;
  }

  function showLines(snapshot) {
    const wasAtBottom = logView.scrollHeight - logView.scrollTop - logView.clientHeight < 8;
    if (snapshot.generation !== generation) logView.replaceChildren();
    const fragment = document.createDocumentFragment();
    for (const line of snapshot.lines) fragment.appendChild(lineElement(line));
    logView.appendChild(fragment);
    generation = snapshot.generation;
    next = snapshot.next;
    if (wasAtBottom) logView.scrollTop = logView.scrollHeight;
  }

  async function getJson(url) {
    const reply = await fetch(url, { cache: 'no-store' });
    if (!reply.ok) throw new Error(url + ': ' + reply.status);
    return reply.json();
  }

  async function refreshState() {
    try {
      const state = await getJson('/api/state');
      if (caption.textContent !== state.caption) {
        caption.textContent = state.caption;
        document.title = state.caption;
      }
      acessos.textContent = String(state.acessos);
      pasta.textContent = state.pastaPrograma;
      nome.textContent = 'Nome desse computador: ' + state.nomeComputador;
      setConnected(true);
    } catch (error) {
      setConnected(false);
    }
  }

  async function followLog() {
    for (;;) {
      try {
        showLines(await getJson('/api/log?gen=' + generation + '&since=' + next));
        setConnected(true);
        refreshState();
      } catch (error) {
        setConnected(false);
        await sleep(2000);
      }
    }
  }

  async function keepStateFresh() {
    for (;;) {
      await refreshState();
      await sleep(1000);
    }
  }

  logView.addEventListener('dblclick', async () => {
    window.getSelection()?.removeAllRanges();
    try {
      const reply = await fetch('/api/log/clear', {
        method: 'POST', headers: { 'X-Quarvo-Console': '1' }, cache: 'no-store',
      });
      if (!reply.ok) throw new Error('clear: ' + reply.status);
    } catch (error) {
      setConnected(false);
    }
  });

  followLog();
  keepStateFresh();
})();
)JS";

}  // namespace quarvo::console_pages
