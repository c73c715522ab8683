#!/usr/bin/python3
"""Writes u2netp.onnx beside this script: a stand-in for the trained salient-object model.

It has the trained model's interface (input "input", 1 x 3 x 320 x 320 floats, normalised with the ImageNet
mean and deviation; first output 1 x 1 x 320 x 320, higher where the main object is) and a crude saliency of
its own: how far each pixel's colour lies from the picture's average colour, averaged over the three
channels. A product photographed on a plain background stands out well enough for the pipeline to cut it
out. A trained model with the same input and output replaces the file as it is.

Run with Debian's python3-onnx: /usr/bin/python3 assets/models/make_stand_in_model.py
"""

import os

import onnx
from onnx import TensorProto, helper


def build():
    image = helper.make_tensor_value_info("input", TensorProto.FLOAT, [1, 3, 320, 320])
    mask = helper.make_tensor_value_info("mask", TensorProto.FLOAT, [1, 1, 320, 320])
    nodes = [
        helper.make_node("ReduceMean", ["input"], ["average"], axes=[2, 3], keepdims=1),
        helper.make_node("Sub", ["input", "average"], ["difference"]),
        helper.make_node("Abs", ["difference"], ["distance"]),
        helper.make_node("ReduceMean", ["distance"], ["mask"], axes=[1], keepdims=1),
    ]
    graph = helper.make_graph(nodes, "colour_distance_saliency", [image], [mask])
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)], producer_name="verallo")
    model.ir_version = 7
    onnx.checker.check_model(model)
    return model


if __name__ == "__main__":
    onnx.save(build(), os.path.join(os.path.dirname(os.path.abspath(__file__)), "u2netp.onnx"))
