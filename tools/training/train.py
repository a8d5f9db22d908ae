"""Trains Kit mode's networks; docs/kit-model.md has the recipe.

    train.py separator FOLDER --steps N
    train.py onset FOLDER --steps N --separator FOLDER/separator.pt

A run keeps its state in FOLDER/NETWORK.pt, resumes from it when started again, and ends by writing the checkpoint
FOLDER/NETWORK.ckpt for data/kit-model. `--start-from` begins a network's first run from the weights of a checkpoint
instead of at random (a separator's optimizer state and training-only onset head start afresh). Given several
checkpoints that went on from the same network, it begins from their mean, tensor by tensor; with `--steps 0` an onset
run then only chooses that mean's thresholds:

    train.py onset FOLDER --steps 0 --start-from A.ckpt B.ckpt --separator SEPARATOR.ckpt
"""

import argparse
import functools
import itertools
import os
import sys
import time
from collections import Counter, deque
from pathlib import Path

os.environ["OPENBLAS_NUM_THREADS"] = os.environ["OMP_NUM_THREADS"] = "1"
sys.path.append(str(Path(__file__).parents[1] / "weights" / "python"))

import numpy as np
import torch

import checkpoint
import onset
import optimizer
import separator
import sounds
from optimizer import Optimizer
from recording import read_rooms, record

CLIP_SECONDS = 10
BATCH = 16
SAVE_EVERY = 100
TUNING_SEED = 1 << 20


class Examples(torch.utils.data.Dataset):
    """Example n depends on the seed and on n alone."""

    def __init__(self, instruments, rooms, options, make_example):
        self.instruments, self.rooms, self.make_example = instruments, rooms, make_example
        self.seed, self.together, self.soft_after = options.seed, options.together, options.soft_after
        self.plain, self.soft_snare = options.plain, options.soft_snare

    def __getitem__(self, number):
        rng = np.random.default_rng((self.seed, number))
        # Its own generator, so that without plain examples every other one is the one that its seed always gave.
        if self.plain and np.random.default_rng((self.seed, number, 1)).random() < self.plain:
            return self.make_example(record(self.instruments, rng, CLIP_SECONDS, plain=True))
        softer = np.random.default_rng((self.seed, number, 2))
        snare_db = softer.uniform(-24, -12) if self.soft_snare and softer.random() < self.soft_snare else 0.0
        recording = record(self.instruments, rng, CLIP_SECONDS, rooms=self.rooms, together=self.together,
                           soft_after=self.soft_after, snare_db=snare_db)
        return self.make_example(recording)


def batches(examples, options, first_step, frames):
    """Random excerpts of the most recent examples: rendering one takes much longer than learning from it."""
    head_start = 96
    numbers = range(int(first_step * options.fresh), 1 << 30)
    source = iter(torch.utils.data.DataLoader(examples, None, sampler=numbers, num_workers=options.workers))
    pool, taken = deque(maxlen=options.pool), 0
    for step in itertools.count(first_step):
        while taken < head_start + (step - first_step) * options.fresh:
            pool.append([each.clone() for each in next(source)])
            taken += 1
        rng = np.random.default_rng((options.seed, step, 0))
        chosen = [pool[index] for index in rng.integers(len(pool), size=BATCH)]
        starts = rng.integers(len(chosen[0][0]) - frames, size=BATCH)
        yield [torch.stack([rows[start : start + frames] for rows, start in zip(column, starts)]).float()
               for column in zip(*chosen)]


def starting_tensors(paths):
    """The mean, tensor by tensor, of checkpoints of one network: what one of them holds, if it is alone."""
    each = [checkpoint.read(path) for path in paths]
    shapes = {tensor_id: values.shape for tensor_id, values in each[0].items()}
    for path, tensors in zip(paths[1:], each[1:]):
        if {tensor_id: values.shape for tensor_id, values in tensors.items()} != shapes:
            sys.exit(f"{path} does not hold the tensors of {paths[0]}")
    return {tensor_id: np.mean([tensors[tensor_id] for tensors in each], axis=0) for tensor_id in shapes}


def train(network, loss, examples, frames, options):
    optimizer, first_step = Optimizer(network), 0
    state_file = options.folder / f"{options.network}.pt"
    if options.start_from and not state_file.exists():
        tensors = starting_tensors(options.start_from)
        if options.network == "separator":
            network.continue_from(tensors)
        else:
            network.load_tensors(tensors)
    if state_file.exists():
        state = torch.load(state_file)
        network.load_state_dict(state["network"])
        optimizer.load_state_dict(state["optimizer"])
        first_step = state["step"]

    totals, started = Counter(), time.monotonic()
    for step, batch in zip(range(first_step + 1, options.steps + 1), batches(examples, options, first_step, frames)):
        network.zero_grad(set_to_none=True)
        terms = loss(network, *batch)
        sum(terms.values()).backward()
        torch.nn.utils.clip_grad_norm_(network.parameters(), 1)
        warming, cooling = (step - first_step) / 40, (options.steps + 1 - step) / options.cooling_steps
        optimizer.step(options.rate * min(warming, 1, cooling))

        totals.update({name: value.item() / SAVE_EVERY for name, value in terms.items()})
        if step % SAVE_EVERY == 0 or step == options.steps:
            draft = state_file.with_suffix(".draft")
            torch.save(dict(network=network.state_dict(), optimizer=optimizer.state_dict(), step=step), draft)
            draft.replace(state_file)
            report = " ".join(f"{name} {value:.4f}" for name, value in totals.items())
            print(f"step {step}, {time.monotonic() - started:.0f} s: {report}", flush=True)
            totals.clear()


def onset_loss(options):
    """With --keep, the targets lean on the network that the run started from, however often it resumes."""
    if not options.keep:
        return onset.loss
    teacher = onset.OnsetNetwork()
    teacher.load_tensors(starting_tensors(options.start_from))
    teacher.requires_grad_(False)
    return functools.partial(onset.loss, teacher=teacher, keep=options.keep)


def choose_thresholds(network, stem_source, instruments, rooms):
    """On fresh recordings of the training kits."""
    thresholds = np.arange(0.3, 0.8, 0.05)
    recordings = (record(instruments, np.random.default_rng((TUNING_SEED, n)), CLIP_SECONDS, rooms=rooms)
                  for n in range(100))
    scores = onset.f_measures(network, stem_source, recordings, thresholds)
    network.thresholds[:] = torch.tensor(thresholds[scores.argmax(0)])
    for lane, threshold, score in zip(sounds.LANES, network.thresholds, scores.max(0)):
        print(f"{lane}: threshold {threshold:.2f}, F-measure {score:.3f}")


def parse_options():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("network", choices=("separator", "onset"))
    parser.add_argument("folder", type=Path)
    parser.add_argument("--steps", type=int, required=True, help="in all, those of earlier runs included")
    parser.add_argument("--cooling-steps", type=int, default=1000, help="the last steps, where the rate falls to 0")
    parser.add_argument("--rate", type=float, default=3e-3)
    parser.add_argument("--fresh", type=float, default=1, help="recordings rendered per step")
    parser.add_argument("--pool", type=int, default=1000, help="recordings kept in memory, about 1.4 MB each")
    parser.add_argument("--workers", type=int, default=2, help="processes that render")
    parser.add_argument("--threads", type=int, default=1, help="that learn")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--together", type=float, default=0,
                        help="the share of bars with strokes on several lanes at once; the thresholds are chosen without")
    parser.add_argument("--soft-after", type=float, default=0,
                        help="the share of bars with soft strokes soon after loud ones of the same drum; the thresholds "
                             "are chosen without")
    parser.add_argument("--plain", type=float, default=0,
                        help="the share of examples recorded as the earliest were, without microphones, bleed, flams, "
                             "swells or chokes, so that a network going on learns anew none of what it heard there")
    parser.add_argument("--soft-snare", type=float, default=0,
                        help="the share of examples whose snare is played 12 to 24 dB softer, the other drums' bleed "
                             "into its microphone kept; the thresholds are chosen without")
    parser.add_argument("--keep", type=float, default=0,
                        help="an onset network's share of targets that the --start-from network's probabilities give, "
                             "so that it keeps what that one knows while it learns")
    parser.add_argument("--separator", type=Path,
                        help="the state (.pt) or checkpoint (.ckpt) of the separator that the onset network hears")
    parser.add_argument("--render-stroke", default="build/release/bin/render_stroke")
    parser.add_argument("--rooms", type=Path, default=Path("build/release/Resources/IR Files"),
                        help="a folder of impulse responses; without it, only made-up rooms")
    parser.add_argument("--float32", action="store_true", help="without bfloat16, for a processor that lacks it")
    parser.add_argument("--start-from", type=Path, nargs="+",
                        help="a checkpoint whose weights a new run begins with, or several fine-tunes of one network "
                             "whose mean it begins with")
    options = parser.parse_args()
    if options.keep and not (options.network == "onset" and options.start_from):
        parser.error("--keep needs an onset network and --start-from")
    return options


def main():
    options = parse_options()
    options.folder.mkdir(parents=True, exist_ok=True)
    torch.manual_seed(options.seed)
    torch.set_flush_denormal(True)
    torch.set_num_threads(options.threads)
    separator.MIXED_PRECISION = optimizer.MIXED_PRECISION = not options.float32
    instruments = sounds.training_instruments(options.render_stroke)
    rooms = read_rooms(options.rooms)
    print(f"{len(instruments)} instruments, {len(rooms)} recorded rooms", flush=True)

    if options.network == "separator":
        network = separator.Separator()
        train(network, separator.loss, Examples(instruments, rooms, options, separator.example), 96, options)
    else:
        network, stem_source = onset.OnsetNetwork(), separator.Separator()
        if options.separator.suffix == ".ckpt":
            stem_source.load_tensors(checkpoint.read(options.separator))
        else:
            stem_source.load_state_dict(torch.load(options.separator)["network"])
        examples = Examples(instruments, rooms, options, lambda recording: onset.example(recording, stem_source))
        train(network, onset_loss(options), examples, 150, options)
        choose_thresholds(network, stem_source, instruments, rooms)
    checkpoint.write(options.folder / f"{options.network}.ckpt", network.tensors())


if __name__ == "__main__":
    main()
