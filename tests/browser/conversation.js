// The test extension's only script, in Chromium (a service worker) and in
// Firefox (a background page). It runs the steps of plan.json, which the
// test writes beside it, against the native host, and posts what it saw to
// the test's server. It judges nothing: the test compares.
"use strict";

const api = globalThis.browser ?? globalThis.chrome;
const kHostName = "com.quorrel.zq_ext_chrome";

function errorText(error) {
  if (error === undefined || error === null) return null;
  return String(error.message ?? error);
}

// Resolves after `ms` with `value`, so that no wait of the plan is unbounded.
function later(ms, value) {
  return new Promise((resolve) => setTimeout(() => resolve(value), ms));
}

// The events of one connectNative port, in order: {message} for each frame
// of the host, then one {disconnected} with the browser's error text.
class PortEvents {
  constructor() {
    this.queue = [];
    this.wake = null;
    this.closed = false;
    this.port = api.runtime.connectNative(kHostName);
    this.port.onMessage.addListener((message) => this.push({ message }));
    this.port.onDisconnect.addListener((port) => {
      const error = port.error ?? api.runtime.lastError;
      this.push({ disconnected: errorText(error) });
    });
  }

  push(event) {
    if (this.closed) return;
    if ("disconnected" in event) this.closed = true;
    this.queue.push(event);
    if (this.wake) this.wake();
  }

  async next(waitMs) {
    if (this.queue.length === 0) {
      await Promise.race([new Promise((resolve) => (this.wake = resolve)), later(waitMs)]);
      this.wake = null;
    }
    if (this.queue.length === 0) return { timeout: waitMs };
    const event = this.queue.shift();
    // After the port closes, every later wait sees the same closing.
    if ("disconnected" in event) this.queue.unshift(event);
    return event;
  }

  // What is left unread: frames the plan did not wait for.
  rest() {
    return this.queue.filter((event) => "message" in event);
  }
}

async function sendOne(request, waitMs) {
  try {
    const reply = api.runtime.sendNativeMessage(kHostName, request);
    return await Promise.race([reply.then((message) => ({ message })), later(waitMs, { timeout: waitMs })]);
  } catch (error) {
    return { error: errorText(error) };
  }
}

async function post(url, body) {
  // text/plain keeps the request simple, so no preflight is needed.
  const response = await fetch(url, { method: "POST", headers: { "Content-Type": "text/plain" }, body });
  return response.text();
}

async function run(plan) {
  const observed = [];
  let events = null;
  for (const step of plan.steps) {
    const seen = { name: step.name };
    if (step.checkpoint) {
      seen.got = JSON.parse(await post(plan.server + "/checkpoint/" + step.checkpoint, ""));
    } else if (step.via === "port") {
      events ??= new PortEvents();
      events.port.postMessage(step.request);
      if (step.await) seen.got = await events.next(step.wait_ms ?? plan.wait_ms);
    } else {
      seen.got = await sendOne(step.request, step.wait_ms ?? plan.wait_ms);
    }
    observed.push(seen);
  }
  return { extension_id: api.runtime.id, user_agent: navigator.userAgent, steps: observed, unread: events ? events.rest() : [] };
}

(async () => {
  const plan = await (await fetch(api.runtime.getURL("plan.json"))).json();
  let result;
  try {
    result = await run(plan);
  } catch (error) {
    result = { error: errorText(error) + "\n" + (error.stack ?? "") };
  }
  await post(plan.server + "/result", JSON.stringify(result));
})();
