#!/usr/bin/env python3
"""Checks that a manual page names every option that its program's --help (or usage) names, and
names none that the program does not know: man_in_step.py PROGRAM MANPAGE."""
import os
import re
import subprocess
import sys

program, page = sys.argv[1], sys.argv[2]
environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
said = subprocess.run([program, "--help"], capture_output=True, text=True, env=environment,
                      timeout=30)
helped = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", said.stdout + said.stderr))
# The page writes a minus as "\-"; only its own options count, not the toolkit's.
text = open(page, encoding="utf-8").read().replace("\\-", "-")
documented = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text))
missing = sorted(helped - documented)
extra = sorted(documented - helped)
for option in missing:
    print(f"{page}: {option} is in {os.path.basename(program)} --help but not on the page")
for option in extra:
    print(f"{page}: {option} is on the page but not in {os.path.basename(program)} --help")
if not helped:
    print(f"{program} --help named no option")
sys.exit(1 if missing or extra or not helped else 0)
