#!/usr/bin/python3
"""Writes the tiny ONNX models the tests and benchmarks run through the real runtime.

Usage: make_models.py OUTPUT_FOLDER
Every model takes one float input "pixels" of shape [1, 3, N, N] (N left open
unless said) and has opset 17.
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = [helper.make_opsetid("", 17)]


def pixels_input(side="N"):
    return helper.make_tensor_value_info("pixels", TensorProto.FLOAT, [1, 3, side, side])


def save(folder, name, nodes, inputs, outputs, initializers=()):
    graph = helper.make_graph(nodes, name, inputs, outputs, initializer=list(initializers))
    model = helper.make_model(graph, opset_imports=OPSET, producer_name="wendloft-tests")
    model.ir_version = 8
    onnx.checker.check_model(model)
    onnx.save(model, os.path.join(folder, name + ".onnx"))


def constant_outputs(folder, name, arrays, dtype=np.float32):
    """Outputs fixed values whatever the input; the input still feeds the graph."""
    nodes, outputs, initializers = [], [], []
    nodes.append(helper.make_node("ReduceSum", ["pixels"], ["total"], keepdims=0))
    nodes.append(helper.make_node("Mul", ["total", "zero"], ["nothing"]))
    initializers.append(numpy_helper.from_array(np.array(0, dtype=np.float32), "zero"))
    for index, values in enumerate(arrays):
        constant = numpy_helper.from_array(np.array(values, dtype=np.float32), f"values_{index}")
        initializers.append(constant)
        summed = f"sum_{index}"
        nodes.append(helper.make_node("Add", [f"values_{index}", "nothing"], [summed]))
        out = f"out_{index}"
        if dtype == np.float32:
            nodes.append(helper.make_node("Identity", [summed], [out]))
            kind = TensorProto.FLOAT
        else:
            nodes.append(helper.make_node("Cast", [summed], [out], to=TensorProto.INT64))
            kind = TensorProto.INT64
        outputs.append(helper.make_tensor_value_info(out, kind, list(np.array(values).shape)))
    save(folder, name, nodes, [pixels_input()], outputs, initializers)


def colour_means(folder, name, mean, std, mix):
    """Outputs the input's mean R, G and B (0 ... 1, the slot's normalisation
    undone) mixed into the slot's outputs: out[k] = sum of rgb[c] * mix[c][k].
    So the colour of the region that a test paints sets the model's scores."""
    nodes = [
        helper.make_node("ReduceMean", ["pixels"], ["normalised"], axes=[0, 2, 3], keepdims=0),
        helper.make_node("Mul", ["normalised", "std"], ["scaled"]),
        helper.make_node("Add", ["scaled", "mean"], ["rgb"]),
        helper.make_node("MatMul", ["rgb", "mix"], ["scores"]),
    ]
    initializers = [
        numpy_helper.from_array(np.array(std, dtype=np.float32), "std"),
        numpy_helper.from_array(np.array(mean, dtype=np.float32), "mean"),
        numpy_helper.from_array(np.array(mix, dtype=np.float32), "mix"),
    ]
    outputs = [helper.make_tensor_value_info("scores", TensorProto.FLOAT, [len(mix[0])])]
    save(folder, name, nodes, [pixels_input()], outputs, initializers)


CLIP_MEAN = [0.48145467, 0.4578275, 0.40821072]
CLIP_STD = [0.26862955, 0.2613026, 0.2757771]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    # The mean of each input plane, in plane order: [R, G, B].
    save(folder, "probe",
         [helper.make_node("ReduceMean", ["pixels"], ["means"], axes=[0, 2, 3], keepdims=0)],
         [pixels_input()], [helper.make_tensor_value_info("means", TensorProto.FLOAT, [3])])

    # The input as it was given.
    save(folder, "identity", [helper.make_node("Identity", ["pixels"], ["same"])],
         [pixels_input()], [helper.make_tensor_value_info("same", TensorProto.FLOAT, [1, 3, "N", "N"])])

    constant_outputs(folder, "constant3", [[0.25, 0.5, 0.75]])
    constant_outputs(folder, "constant4", [[0.1, 0.2], [0.3, 0.4]])          # two outputs, flattened in order
    constant_outputs(folder, "constant5", [[[0.9, 0.05, 0.6, 0.7, 0.8]]])     # one [1, 5] output
    constant_outputs(folder, "int64_output", [[1, 2, 3]], dtype=np.int64)

    # Accepts only 8 x 8 inputs: loads, then fails at run time.
    save(folder, "fixed_size", [helper.make_node("Identity", ["pixels"], ["same"])],
         [pixels_input(8)], [helper.make_tensor_value_info("same", TensorProto.FLOAT, [1, 3, 8, 8])])

    # A small convolutional classifier for the wrapper-overhead benchmark.
    rng = np.random.default_rng(6)
    weights = numpy_helper.from_array(rng.standard_normal((16, 3, 3, 3)).astype(np.float32) * 0.1, "w1")
    bias = numpy_helper.from_array(np.zeros(16, dtype=np.float32), "b1")
    weights2 = numpy_helper.from_array(rng.standard_normal((32, 16, 3, 3)).astype(np.float32) * 0.1, "w2")
    bias2 = numpy_helper.from_array(np.zeros(32, dtype=np.float32), "b2")
    dense = numpy_helper.from_array(rng.standard_normal((32, 5)).astype(np.float32) * 0.1, "dense")
    save(folder, "small_conv", [
        helper.make_node("Conv", ["pixels", "w1", "b1"], ["c1"], strides=[4, 4], pads=[1, 1, 1, 1]),
        helper.make_node("Relu", ["c1"], ["r1"]),
        helper.make_node("Conv", ["r1", "w2", "b2"], ["c2"], strides=[4, 4], pads=[1, 1, 1, 1]),
        helper.make_node("Relu", ["c2"], ["r2"]),
        helper.make_node("GlobalAveragePool", ["r2"], ["pooled"]),
        helper.make_node("Flatten", ["pooled"], ["flat"]),
        helper.make_node("MatMul", ["flat", "dense"], ["logits"]),
        helper.make_node("Softmax", ["logits"], ["scores"], axis=1),
    ], [pixels_input()], [helper.make_tensor_value_info("scores", TensorProto.FLOAT, [1, 5])],
        [weights, bias, weights2, bias2, dense])

    # Colour-mean models in the three slots' shapes, for whole scan ticks.
    # First stage: [R, G, B]; three values carry no vision cues, so the score is R.
    colour_means(folder, "colour_marqo", [0.5] * 3, [0.5] * 3, [[1, 0, 0], [0, 1, 0], [0, 0, 1]])
    # First stage with the vision cues: [R, -, G, B, B] (swimwear G, underwear B, revealing B).
    colour_means(folder, "colour_marqo_cues", [0.5] * 3, [0.5] * 3,
                 [[1, 0, 0, 0, 0], [0, 0, 1, 0, 0], [0, 0, 0, 1, 1]])
    # Closer look, freepik: neutral B, low G, medium and high R / 2 each (explicit = R).
    colour_means(folder, "colour_freepik", CLIP_MEAN, CLIP_STD,
                 [[0, 0, 0.5, 0.5], [0, 1, 0, 0], [1, 0, 0, 0]])
    # Closer look, mobilenet: neutral [0] + [2] = B, high [1] + [3] = R, low [4] = G.
    colour_means(folder, "colour_mobilenet", [0, 0, 0], [1, 1, 1],
                 [[0, 0.5, 0, 0.5, 0], [0, 0, 0, 0, 1], [1, 0, 0, 0, 0]])
    # A closer look in freepik's shape with mobilenet's too-short output (3 values).
    colour_means(folder, "colour_three", CLIP_MEAN, CLIP_STD, [[1, 0, 0], [0, 1, 0], [0, 0, 1]])

    with open(os.path.join(folder, "garbage.onnx"), "wb") as garbage:
        garbage.write(b"this is not a model\x00\x01\x02")


if __name__ == "__main__":
    main()
