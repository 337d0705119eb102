// Keeps the resource library non-empty; the resources themselves are compiled in by Qt.
namespace tv {
int resourcesAnchor = 0;
}
