#!/usr/bin/env python3
"""Screenshot of a page in headless Chromium, driven over its DevTools pipe, after the page has
had `wait` seconds to load and receive (a page with an open event stream never "finishes"
loading, so the usual --screenshot never fires). Usage: dashboard_shot.py URL WIDTH HEIGHT OUT [WAIT]"""
import base64, json, os, subprocess, sys, tempfile, time

url, width, height, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
wait = float(sys.argv[5]) if len(sys.argv) > 5 else 4
to_browser_r, to_browser_w = os.pipe()
from_browser_r, from_browser_w = os.pipe()

def child_fds():
    # The browser reads commands on fd 3 and answers on fd 4; Python's pipes are closed at exec
    # unless marked inheritable (dup2 onto the same number keeps the mark).
    os.dup2(to_browser_r, 3)
    os.dup2(from_browser_w, 4)
    os.set_inheritable(3, True)
    os.set_inheritable(4, True)

profile = tempfile.mkdtemp()
browser = subprocess.Popen(
    ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
     "--remote-debugging-pipe", "--user-data-dir=" + profile, "about:blank"],
    preexec_fn=child_fds, close_fds=False, stderr=subprocess.DEVNULL)
os.close(to_browser_r)
os.close(from_browser_w)
buffer = b""
last_id = 0

def call(method, params=None, session=None):
    global buffer, last_id
    last_id += 1
    message = {"id": last_id, "method": method, "params": params or {}}
    if session:
        message["sessionId"] = session
    os.write(to_browser_w, json.dumps(message).encode() + b"\0")
    deadline = time.time() + 30
    while time.time() < deadline:
        while b"\0" in buffer:
            text, buffer = buffer.split(b"\0", 1)
            answer = json.loads(text)
            if answer.get("id") == last_id:
                if "error" in answer:
                    raise RuntimeError(answer["error"])
                return answer["result"]
        buffer += os.read(from_browser_r, 1 << 20)
    raise TimeoutError(method)

try:
    target = call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    call("Emulation.setDeviceMetricsOverride",
         {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600}, session)
    call("Page.navigate", {"url": url}, session)
    time.sleep(wait)
    shot = call("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": False}, session)
    with open(out, "wb") as f:
        f.write(base64.b64decode(shot["data"]))
finally:
    browser.kill()
    browser.wait()
