uniform vec4 _EdgeColor;
vec4 waveEdge(vec2 p) { return _EdgeColor; }
