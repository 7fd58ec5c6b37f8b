"""The conversation the test extension holds with the host, and what each
step must show. Steps run in this order; the host's files carry state from
one step (and one host process) to the next."""

import difflib
import json

kSite = "https://example.org/é"
kCarried = "Grüße, 東京, 𝄞"

# Kinds of outcome besides an exact reply.
SILENCE = "silence"        # connectNative: not awaited; the next awaited reply proves it
DISCONNECT = "disconnect"  # connectNative: the port closes, with no frame first
NO_REPLY = "no reply"      # sendNativeMessage: an error, or nothing at all, instead of a reply

# Neither browser closes a sendNativeMessage call that gets no reply: the
# call stays pending and its host waits for a next message. So a silent
# command sent that way is given this long before the plan goes on.
kSilentSendWaitMs = 3000


def reply(request, *result):
    answer = dict(request)
    answer["result"] = list(result)
    return answer


def _row(name, via, request, expect):
    return {"name": name, "via": via, "request": request, "expect": expect}


def _checkpoint(name):
    return {"name": "checkpoint " + name, "checkpoint": name}


def build_plan(quorrel_info):
    """The steps. quorrel_info is the reply expected for GetQuorrelInfo,
    which depends on the machine and the browser."""
    enabled = {"funcName": "GetPluginEnabled"}
    enabled_tab = {"funcName": "GetPluginEnabled", "tabId": 7}
    dynamic = {"funcName": "GetMoniterDynamicLinks"}
    add_site = {"funcName": "AddBlackListWebsite", "paramters": [kSite]}
    sites = {"funcName": "GetBlackListWebsites"}
    set_filter = {"funcName": "SetFilters", "paramters": ["FilterDomain", "*.exämple.org"]}
    get_filter = {"funcName": "GetFiters", "paramters": ["FilterDemain"], "note": kCarried}
    zip_link = {"funcName": "IsDownloadURL",
                "paramters": ["http://downloads.example.org/setup.zip", "", "http://example.org/"]}
    page_link = {"funcName": "IsDownloadURL",
                 "paramters": ["http://downloads.example.org/page.html", "", "http://example.org/"]}
    pages = {"funcName": "GetBlackListPages"}
    info = {"funcName": "GetQuorrelInfo"}
    remove_site = {"funcName": "RemoveBlackListWebsite", "paramters": [kSite]}
    quit_ = {"funcName": "ChromeQuit"}
    ok = {"retVal": True}
    failed = {"retVal": False}
    return [
        # One host process for the whole port.
        _row("plugin_enabled_at_first", "port", enabled, reply(enabled, ok)),
        _checkpoint("host_running"),
        _row("disable_plugin", "port", {"funcName": "SetPluginEnabled", "paramters": [False]}, SILENCE),
        _row("plugin_disabled_members_carried", "port", enabled_tab, reply(enabled_tab, failed)),
        _row("enable_dynamic_links", "port", {"funcName": "SetMoniterDynamicLinks", "paramters": [True]}, SILENCE),
        _row("dynamic_links_enabled", "port", dynamic, reply(dynamic, ok)),
        _row("add_non_ascii_site", "port", add_site, reply(add_site, ok)),
        _row("non_ascii_site_listed", "port", sites, reply(sites, ok, {"blackList": [kSite]})),
        _row("set_non_ascii_filter", "port", set_filter, reply(set_filter, ok, {"value": "*.exämple.org"})),
        _row("get_filter_non_ascii_carried", "port", get_filter, reply(get_filter, ok, {"value": "*.exämple.org"})),
        _row("zip_link_is_download", "port", zip_link, reply(zip_link, ok)),
        _row("page_link_is_not_download", "port", page_link, reply(page_link, failed)),
        _row("unknown_command", "port", {"funcName": "NoSuchCommand"}, SILENCE),
        # The list is over 1 MiB: sent whole, the reply would close the port.
        _row("reply_too_large_for_browser", "port", pages, reply(pages, failed)),
        _row("quorrel_info", "port", info, quorrel_info),
        _row("quit", "port", quit_, DISCONNECT),
        _checkpoint("port_closed"),
        # One host process per message; state from the port's host persists.
        _row("send_plugin_still_disabled", "send", enabled, reply(enabled, failed)),
        _row("send_enable_plugin", "send", {"funcName": "SetPluginEnabled", "paramters": [True]}, NO_REPLY),
        _checkpoint("silent_send_pending"),
        _row("send_plugin_enabled", "send", enabled, reply(enabled, ok)),
        _row("send_non_ascii_site_listed", "send", sites, reply(sites, ok, {"blackList": [kSite]})),
        _row("send_remove_non_ascii_site", "send", remove_site, reply(remove_site, ok)),
        _row("send_site_list_empty", "send", sites, reply(sites, failed)),
        _row("send_quit", "send", quit_, NO_REPLY),
        _checkpoint("all_closed"),
    ]


def with_hand_off(steps, request):
    """The steps with a download handed over on the port: no reply, the
    next awaited one proves it."""
    at = next(i for i, step in enumerate(steps) if step.get("name") == "page_link_is_not_download") + 1
    return steps[:at] + [_row("hand_off_download", "port", request, SILENCE)] + steps[at:]


def oversized_page_list():
    """A page black list whose GetBlackListPages reply is over 1 MiB."""
    return "".join(chr(ord("a") + i % 26) * 9000 + "\n" for i in range(120))


def extension_plan(steps, server, wait_ms):
    """plan.json as the extension reads it: requests without expectations."""
    plain = []
    for step in steps:
        if "checkpoint" in step:
            plain.append({"name": step["name"], "checkpoint": step["checkpoint"]})
        else:
            plain.append({"name": step["name"], "via": step["via"], "request": step["request"],
                          "await": step["expect"] != SILENCE})
            if step["expect"] == NO_REPLY:
                plain[-1]["wait_ms"] = kSilentSendWaitMs
    return {"server": server, "wait_ms": wait_ms, "steps": plain}


def _pretty(value):
    return json.dumps(value, indent=2, sort_keys=True, ensure_ascii=False).splitlines()


def _diff(expected, got):
    return "\n".join(difflib.unified_diff(_pretty(expected), _pretty(got), "expected", "got", lineterm=""))


def _answered_silence(steps, index, seen):
    """The frame that answered the silent step steps[index], if the next
    awaited reply on the port turned out to be its."""
    for later in steps[index + 1:]:
        if later.get("via") == "port" and later["expect"] != SILENCE:
            message = (seen.get(later["name"], {}).get("got") or {}).get("message")
            if isinstance(message, dict) and message.get("funcName") == steps[index]["request"]["funcName"] \
                    and message.get("funcName") != later["request"]["funcName"]:
                return message
            return None
    return None


def compare(steps, observed):
    """(name, problem) for each step: problem is None when the step went as
    expected, else a readable account with a diff."""
    seen = {step.get("name"): step for step in observed.get("steps", [])}
    outcomes = []
    for index, step in enumerate(steps):
        if "checkpoint" in step:
            continue
        name, expect = step["name"], step["expect"]
        if name not in seen:
            outcomes.append((name, "the extension did not get to it"))
            continue
        got = seen[name].get("got")
        shown = json.dumps(got, ensure_ascii=False)
        if expect == SILENCE:
            answer = _answered_silence(steps, index, seen)
            problem = None if answer is None else "answered: %s" % json.dumps(answer, ensure_ascii=False)
        elif expect == DISCONNECT:
            problem = None if got and "disconnected" in got else "expected the port to close, got %s" % shown
        elif expect == NO_REPLY:
            problem = None if got and ("error" in got or "timeout" in got) else "expected no reply, got %s" % shown
        elif got == {"message": expect}:
            problem = None
        elif got and "message" in got:
            problem = _diff(expect, got["message"])
        else:
            problem = "expected a reply, got %s\n%s" % (shown, _diff(expect, got))
        outcomes.append((name, problem))
    if observed.get("unread"):
        outcomes.append(("no_unexpected_frames", "frames nobody asked for: %s" %
                         json.dumps(observed["unread"], ensure_ascii=False)))
    return outcomes


def detail(observed, name):
    """What the browser said for a step that ends without a reply: the error
    text, worth showing though any text passes."""
    for step in observed.get("steps", []):
        if step.get("name") == name:
            got = step.get("got") or {}
            if "timeout" in got:
                return "nothing within %d ms" % got["timeout"]
            return got.get("disconnected", got.get("error"))
    return None
