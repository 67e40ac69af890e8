uniform sampler2D _EdgeColor;
vec4 waveEdge(vec2 p) { return texture(_EdgeColor, p); }
