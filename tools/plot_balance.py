#!/usr/bin/python3
"""Draw the score and stage distributions of a balance simulation as one PNG.

    build/gcc/tessarin --simulate 10000 --threads 2 --csv runs.csv
    tools/plot_balance.py runs.csv docs/balance.png

Reads the CSV that `tessarin --simulate N --csv FILE` writes (one line a run). Needs Debian's
python3-matplotlib, which installs for the system Python, hence /usr/bin/python3 above.
"""
import argparse
import csv
import math
import sys

import matplotlib

matplotlib.use("Agg")  # a file, never a window
import matplotlib.pyplot as plt  # noqa: E402


def nearest_rank(values, fraction):
    """The percentile the simulator prints: the value at rank ceil(fraction * count)."""
    ordered = sorted(values)
    rank = min(max(math.ceil(fraction * len(ordered)), 1), len(ordered))
    return ordered[rank - 1]


def read_runs(path):
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    if not rows:
        sys.exit(f"plot_balance: {path} has no runs")
    return [int(r["score"]) for r in rows], [int(r["stages"]) for r in rows]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("csv", help="the simulator's CSV file")
    parser.add_argument("png", help="the picture to write")
    parser.add_argument("--title", default="", help="a line above both charts")
    parser.add_argument("--stages", type=int, default=12, help="the number of bonus stages (12)")
    args = parser.parse_args()

    scores, stages = read_runs(args.csv)
    runs = len(scores)
    fig, (left, right) = plt.subplots(1, 2, figsize=(9, 3.6), dpi=100, width_ratios=(3, 2))

    top = max(scores)
    width = max(1, math.ceil(top / 60))
    left.hist(scores, bins=range(0, top + 2 * width, width), color="#b07a3c", edgecolor="#6b4a24", linewidth=0.4)
    for fraction, label, style in ((0.5, "median", "-"), (0.9, "90th pct", "--")):
        value = nearest_rank(scores, fraction)
        left.axvline(value, color="#222222", linestyle=style, linewidth=1)
        left.annotate(f"{label} {value}", (value, 1), xycoords=("data", "axes fraction"), xytext=(3, -12),
                      textcoords="offset points", fontsize=8)
    left.set_xlabel("score")
    left.set_ylabel("runs")
    left.set_title(f"Score ({runs} runs)", fontsize=10)

    counts = [stages.count(n) for n in range(args.stages + 1)]
    shares = [100 * c / runs for c in counts]
    right.bar(range(args.stages + 1), shares, color="#5f7f9f", edgecolor="#34475a", linewidth=0.4)
    right.set_xticks(range(args.stages + 1))
    right.set_xlabel("bonus stages reached")
    right.set_ylabel("% of runs")
    right.set_title("Stages reached", fontsize=10)
    for n, share in enumerate(shares):
        if share >= 0.5:
            right.annotate(f"{share:.0f}", (n, share), xytext=(0, 2), textcoords="offset points", ha="center",
                           fontsize=7)

    if args.title:
        fig.suptitle(args.title, fontsize=10)
    fig.tight_layout()
    fig.savefig(args.png)


if __name__ == "__main__":
    main()
