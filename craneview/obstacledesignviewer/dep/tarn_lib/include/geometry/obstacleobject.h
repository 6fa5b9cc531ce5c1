/*
 * Keeps an obstacle as a container of vertices, a height and a label, for any vertex type with
 * isNull and !=. Heights set through setHeight keep finite values as magnitudes. Comparison builds
 * up from hasSameHeight to isEqual (height and vertices) to operator== (label as well). A
 * move-assign leaves the source reset, with NaN height, no vertices and an empty label.
 */
#ifndef TARN_GEOMETRY_OBSTACLEOBJECT_H
#define TARN_GEOMETRY_OBSTACLEOBJECT_H

#include <QVector>
#include <QtGlobal>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

// An obstacle: a polygon of vertices with a height and a name (UTF-8). An infinite height
// (either sign) is an absolute ban: the space is forbidden at every height. NaN means no
// height.
template <typename Vertex, typename Container = QVector<Vertex>, typename Height = double>
class ObstacleObject
{
public:
    using VertexType = Vertex;
    using ContainerType = Container;
    using HeightType = Height;
    using const_iterator = typename Container::const_iterator;

    // Starts with no vertices and an empty label; the height is stored as given, without
    // setHeight's sign folding.
    explicit ObstacleObject(const Height &height)
        : _height(height)
    {}
    // The vertex-only constructors make the obstacle an absolute ban (positive infinity) until
    // setHeight is called.
    explicit ObstacleObject(const Container &vertices)
        : _height(std::numeric_limits<Height>::infinity())
        , _vertices(vertices)
    {}
    explicit ObstacleObject(Container &&vertices)
        : _height(std::numeric_limits<Height>::infinity())
        , _vertices(std::move(vertices))
    {}
    // Copies the label too, so a copy compares equal under operator==.
    ObstacleObject(const ObstacleObject &other)
        : _height(other._height)
        , _vertices(other._vertices)
        , _label(other._label)
    {}
    ObstacleObject &operator=(const ObstacleObject &other) = default;
    // Moves the vertices and label, routes the height through setHeight, then resets the source; a
    // self-move is skipped so the object does not reset itself.
    ObstacleObject &operator=(ObstacleObject &&other)
    {
        if (this != &other) {
            setHeight(other._height);
            _vertices = std::move(other._vertices);
            _label = std::move(other._label);
            other.reset();
        }
        return *this;
    }
    virtual ~ObstacleObject() = default;

    const Height &height() const { return _height; }

    // Heights are stored as magnitudes; infinity and NaN keep their meaning unchanged.
    void setHeight(const Height &height)
    {
        // For example, -12.5 is stored as 12.5, while -inf stays -inf and still counts as a ban.
        if (std::isinf(height) || std::isnan(height))
            _height = height;
        else
            _height = std::fabs(height);
    }

    bool isMandatoryDebarment() const { return std::isinf(_height); }

    bool hasSameHeight(const ObstacleObject &other) const
    {
        // Any two bans match, whatever the sign of their infinity.
        if (isMandatoryDebarment() && other.isMandatoryDebarment())
            return true;
        // qFuzzyCompare is relative, so a finite height of exactly 0 matches only 0.
        if (qFuzzyCompare(_height, other._height))
            return true;
        // NaN never compares equal, so two heightless obstacles are matched explicitly.
        return std::isnan(_height) && std::isnan(other._height);
    }

    const std::string &label() const { return _label; }
    void setLabel(const std::string &label) { _label = label; }

    const Container &vertices() const { return _vertices; }
    Container &vertices() { return _vertices; }
    void setVertices(const Container &vertices) { _vertices = vertices; }
    void setVertices(Container &&vertices) { _vertices = std::move(vertices); }
    // Cast to int for callers that index with int, such as isEqual and vertexAt.
    int countOfVertex() const { return static_cast<int>(_vertices.size()); }
    const_iterator begin() const { return _vertices.cbegin(); }
    const_iterator end() const { return _vertices.cend(); }

    // A null vertex stands for "no point" and is refused.
    bool push_back(const Vertex &vertex)
    {
        // The vertex is not appended and false is returned; the caller decides whether to report
        // it.
        if (vertex.isNull())
            return false;
        _vertices.push_back(vertex);
        return true;
    }

    void reset()
    {
        // NaN marks the reset obstacle as having no height, not as a ban.
        _height = std::numeric_limits<Height>::quiet_NaN();
        _vertices.clear();
        _label.clear();
    }

    // Same height and the same vertices in the same order; names are not compared.
    bool isEqual(const ObstacleObject &other) const
    {
        if (!hasSameHeight(other))
            return false;
        // Sizes are checked first so the loop can index both containers with the same i.
        if (_vertices.size() != other._vertices.size())
            return false;
        for (int i = 0; i < _vertices.size(); ++i) {
            // Uses the vertex type's !=; for PolarPoint that is fuzzy and treats two null points
            // as equal.
            if (_vertices.at(i) != other._vertices.at(i))
                return false;
        }
        return true;
    }

    bool operator==(const ObstacleObject &other) const
    {
        // The label is compared before the heavier height and vertex checks.
        return _label == other._label && isEqual(other);
    }
    bool operator!=(const ObstacleObject &other) const { return !(*this == other); }

private:
    Height _height;
    Container _vertices;
    std::string _label;
};

#endif // TARN_GEOMETRY_OBSTACLEOBJECT_H
