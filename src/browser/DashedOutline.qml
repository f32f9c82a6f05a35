// The drop target's dashed rounded outline in the accent colour.
import QtQuick
import QtQuick.Shapes
import Pavrel.Interface

Shape {
    id: outline

    ShapePath {
        strokeColor: Theme.palette.accent
        strokeWidth: 2
        strokeStyle: ShapePath.DashLine
        dashPattern: [3.5, 2.5]
        fillColor: "transparent"
        startX: 12
        startY: 0
        PathLine { x: outline.width - 12; y: 0 }
        PathArc { x: outline.width; y: 12; radiusX: 12; radiusY: 12 }
        PathLine { x: outline.width; y: outline.height - 12 }
        PathArc { x: outline.width - 12; y: outline.height; radiusX: 12; radiusY: 12 }
        PathLine { x: 12; y: outline.height }
        PathArc { x: 0; y: outline.height - 12; radiusX: 12; radiusY: 12 }
        PathLine { x: 0; y: 12 }
        PathArc { x: 12; y: 0; radiusX: 12; radiusY: 12 }
    }
}
