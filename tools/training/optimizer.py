"""Orthogonalised momentum for the inner matrices and Adam for the rest."""

import torch

# Off where the processor lacks bfloat16: emulated, the orthogonalisation takes some thirty times as long as in float32.
MIXED_PRECISION = True


class Optimizer:
    def __init__(self, network, weight_decay=0.05, momentum=0.92):
        inner = {name for name, values in network.named_parameters() if values.ndim > 1 and "head" not in name}
        self.matrices = [values for name, values in network.named_parameters() if name in inner]
        self.velocities = [torch.zeros_like(matrix) for matrix in self.matrices]
        rest = [values for name, values in network.named_parameters() if name not in inner]
        self.adam = torch.optim.Adam(rest, betas=(0.9, 0.98))
        self.weight_decay, self.momentum = weight_decay, momentum

    @torch.no_grad()
    def step(self, rate):
        self.adam.param_groups[0]["lr"] = rate
        self.adam.step()
        for matrix, velocity in zip(self.matrices, self.velocities):
            velocity.mul_(self.momentum).add_(matrix.grad)
            direction = _orthogonalised(matrix.grad.add(velocity, alpha=self.momentum).flatten(1))
            matrix.mul_(1 - rate * self.weight_decay)
            matrix.add_(direction.reshape(matrix.shape), alpha=-0.2 * rate * max(direction.shape) ** 0.5)

    def state_dict(self):
        return dict(adam=self.adam.state_dict(), velocities=self.velocities)

    def load_state_dict(self, state):
        self.adam.load_state_dict(state["adam"])
        self.velocities = state["velocities"]


def _orthogonalised(matrix):
    """Newton-Schulz iteration: every singular value comes close to 1."""
    if matrix.shape[0] > matrix.shape[1]:
        return _orthogonalised(matrix.T).T
    x = (matrix / (matrix.norm() + 1e-9)).contiguous()
    if MIXED_PRECISION:
        x = x.bfloat16()
    for _ in range(5):
        gram = x @ x.T
        x = 3.4445 * x + (2.0315 * gram @ gram - 4.775 * gram) @ x
    return x.float()
